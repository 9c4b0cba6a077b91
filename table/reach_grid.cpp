#include "reach_grid.h"

#include <algorithm>

namespace velmora::search_detail {
namespace {

std::int64_t FloorDiv64(std::int64_t value) { return value >= 0 ? value / 64 : -((-value + 63) / 64); }

// The 64 bits of a row from bit position `first` on; zero outside the row.
std::uint64_t Bits64(const std::uint64_t* row, std::int64_t words, std::int64_t first) {
  if (first >= words * 64 || first <= -64) return 0;
  const std::int64_t word = FloorDiv64(first);
  const int offset = static_cast<int>(first - word * 64);
  const std::uint64_t low = word >= 0 && word < words ? row[word] : 0;
  if (offset == 0) return low;
  const std::uint64_t high = word + 1 >= 0 && word + 1 < words ? row[word + 1] : 0;
  return (low >> offset) | (high << (64 - offset));
}

}  // namespace

double Box::GridBytes() const {
  if (Empty()) return 0;
  return (static_cast<double>(Width()) + 63) / 64 * 8 * static_cast<double>(Height());
}

Box Box::Shifted(std::int64_t mass, std::int64_t charge) const {
  return {massLo + mass, massHi + mass, chargeLo + charge, chargeHi + charge};
}

Box Hull(const Box& a, const Box& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.massLo, b.massLo), std::max(a.massHi, b.massHi), std::min(a.chargeLo, b.chargeLo),
          std::max(a.chargeHi, b.chargeHi)};
}

Box Intersection(const Box& a, const Box& b) {
  return {std::max(a.massLo, b.massLo), std::min(a.massHi, b.massHi), std::max(a.chargeLo, b.chargeLo),
          std::min(a.chargeHi, b.chargeHi)};
}

ReachGrid::ReachGrid(const Box& box) : box_(box) {
  if (box.Empty()) {
    box_ = Box{};
    return;
  }
  width_ = box.Width();
  height_ = box.Height();
  stride_ = (width_ + 63) / 64;
  lastMask_ = width_ % 64 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (width_ % 64)) - 1;
  words_.assign(static_cast<std::size_t>(stride_ * height_), 0);
}

void ReachGrid::Set(std::int64_t mass, std::int64_t charge) {
  const std::int64_t x = mass - box_.massLo;
  const std::int64_t y = charge - box_.chargeLo;
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
  words_[static_cast<std::size_t>(y * stride_ + (x >> 6))] |= std::uint64_t{1} << (x & 63);
}

void ReachGrid::OrRow(std::int64_t y, const std::uint64_t* source, std::int64_t sourceWords, std::int64_t shift) {
  std::uint64_t* row = Row(y);
  // When the row reads itself, go in the direction that reads only words
  // not yet written.
  if (source == row && shift < 0) {
    for (std::int64_t w = stride_ - 1; w >= 0; --w) row[w] |= Bits64(source, sourceWords, w * 64 + shift);
  } else {
    for (std::int64_t w = 0; w < stride_; ++w) row[w] |= Bits64(source, sourceWords, w * 64 + shift);
  }
  row[stride_ - 1] &= lastMask_;
}

void ReachGrid::OrShiftedFrom(const ReachGrid& source, std::int64_t massOffset, std::int64_t chargeOffset) {
  if (height_ == 0 || source.height_ == 0) return;
  const std::int64_t shift = box_.massLo + massOffset - source.box_.massLo;
  const std::int64_t rowShift = box_.chargeLo + chargeOffset - source.box_.chargeLo;
  for (std::int64_t y = 0; y < height_; ++y) {
    const std::int64_t sourceY = y + rowShift;
    if (sourceY < 0 || sourceY >= source.height_) continue;
    OrRow(y, source.Row(sourceY), source.stride_, shift);
  }
}

void ReachGrid::OrShiftedSelf(std::int64_t massOffset, std::int64_t chargeOffset) {
  if (height_ == 0) return;
  // A row reads the row chargeOffset above it: visit the rows so that the
  // one read has not been written yet.
  if (chargeOffset >= 0) {
    for (std::int64_t y = 0; y < height_; ++y) {
      const std::int64_t sourceY = y + chargeOffset;
      if (sourceY >= height_) break;
      OrRow(y, Row(sourceY), stride_, massOffset);
    }
  } else {
    for (std::int64_t y = height_ - 1; y >= 0; --y) {
      const std::int64_t sourceY = y + chargeOffset;
      if (sourceY < 0) break;
      OrRow(y, Row(sourceY), stride_, massOffset);
    }
  }
}

std::optional<ReachGrid> SweepRow(const ReachGrid& nextGrid, std::int64_t nextMassOffset,
                                  std::int64_t nextChargeOffset, const Box& domain, std::int64_t lo,
                                  std::int64_t countSpan, std::int64_t mass, std::int64_t charge,
                                  double budgetBytes) {
  // X(p) = next(p + lo * v): the lowest count moved into the origin, so that
  // the row's set is the OR of X(p + j * v) for j = 0 .. span - 1.
  const std::int64_t xMass = lo * mass + nextMassOffset;
  const std::int64_t xCharge = lo * charge + nextChargeOffset;
  const Box xBox = nextGrid.box().Shifted(-xMass, -xCharge);
  // Work on the points between the domain and X's support that a sweep from
  // the domain passes; the sweep leaves this convex box only for good, so
  // treating the outside as empty changes no value that the domain needs.
  const Box sweep = Hull(domain, domain.Shifted((countSpan - 1) * mass, (countSpan - 1) * charge));
  const Box work = Intersection(Hull(domain, xBox), sweep);
  if (domain.Empty()) return ReachGrid(domain);
  if (work.GridBytes() + domain.GridBytes() > budgetBytes) return std::nullopt;

  ReachGrid y(work);
  y.OrShiftedFrom(nextGrid, xMass, xCharge);
  // Doubling: after each step y holds the OR over j < k; the last step
  // overlaps two windows of k to cover exactly span counts.
  std::int64_t k = 1;
  while (2 * k <= countSpan) {
    y.OrShiftedSelf(k * mass, k * charge);
    k *= 2;
  }
  if (k < countSpan) y.OrShiftedSelf((countSpan - k) * mass, (countSpan - k) * charge);

  ReachGrid result(domain);
  result.OrShiftedFrom(y, 0, 0);
  return result;
}

}  // namespace velmora::search_detail
