#pragma once

// Sets of (mass, charge) pairs for the composition search: one bit row over
// mass per charge value, over a box of both. The search keeps one per row,
// the pairs from which the remaining rows can still reach an observed mass
// at the charge number.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora::search_detail {

// Masses massLo..massHi and charges chargeLo..chargeHi, both inclusive.
struct Box {
  std::int64_t massLo = 0;
  std::int64_t massHi = -1;
  std::int64_t chargeLo = 0;
  std::int64_t chargeHi = -1;

  bool Empty() const { return massLo > massHi || chargeLo > chargeHi; }
  std::int64_t Width() const { return massHi - massLo + 1; }
  std::int64_t Height() const { return chargeHi - chargeLo + 1; }
  // The bytes of a grid over this box, as a double so that no box overflows.
  double GridBytes() const;
  Box Shifted(std::int64_t mass, std::int64_t charge) const;
};
Box Hull(const Box& a, const Box& b);
Box Intersection(const Box& a, const Box& b);

class ReachGrid {
 public:
  explicit ReachGrid(const Box& box);

  const Box& box() const { return box_; }
  std::size_t Bytes() const { return words_.size() * sizeof(std::uint64_t); }

  bool Test(std::int64_t mass, std::int64_t charge) const {
    const std::int64_t x = mass - box_.massLo;
    const std::int64_t y = charge - box_.chargeLo;
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return false;
    return (words_[static_cast<std::size_t>(y * stride_ + (x >> 6))] >> (x & 63)) & 1U;
  }
  void Set(std::int64_t mass, std::int64_t charge);

  // this(p) |= source(p + offset) for every p of this box; the source is
  // empty outside its own box.
  void OrShiftedFrom(const ReachGrid& source, std::int64_t massOffset, std::int64_t chargeOffset);
  // this(p) |= this(p + offset), reading the values from before the call;
  // empty outside the box.
  void OrShiftedSelf(std::int64_t massOffset, std::int64_t chargeOffset);

 private:
  std::uint64_t* Row(std::int64_t y) { return words_.data() + y * stride_; }
  const std::uint64_t* Row(std::int64_t y) const { return words_.data() + y * stride_; }
  // Row y |= source row bits from position shift on; may alias.
  void OrRow(std::int64_t y, const std::uint64_t* source, std::int64_t sourceWords, std::int64_t shift);

  Box box_;
  std::int64_t width_ = 0;
  std::int64_t height_ = 0;
  std::int64_t stride_ = 0;  // words per charge row
  std::uint64_t lastMask_ = 0;
  std::vector<std::uint64_t> words_;
};

// The pairs p of domain from which one of the counts lo..lo+countSpan-1 of a
// row adding (mass, charge) per unit reaches next: next(p + c * (mass,
// charge)) for some c. next is the set `nextGrid` read at p + nextOffset.
// Built by doubling, so a wide count range costs O(log span) shift-ORs.
// Gives nothing when the grids would need more than budgetBytes.
std::optional<ReachGrid> SweepRow(const ReachGrid& nextGrid, std::int64_t nextMassOffset,
                                  std::int64_t nextChargeOffset, const Box& domain, std::int64_t lo,
                                  std::int64_t countSpan, std::int64_t mass, std::int64_t charge,
                                  double budgetBytes);

}  // namespace velmora::search_detail
