#pragma once

// Exact reach of the last few rows of the composition search. Where at most
// three rows that move the sums remain, a partial sum completes exactly when
// the rest of the way to a target is x * s1 + y * s2 + z * s3 with each
// count in its range: with s1 and s2 independent, z decides x and y, which
// must be whole (two congruences on z) and in their ranges (an interval of
// z). That takes a few divisions, where the reach of three wide rows of
// large steps is too sparse for the lattice and the polygon to see and too
// wide for a table.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::search_detail {

struct TailRow {
  std::int64_t lo = 0;
  std::int64_t span = 0;
  std::int64_t mass = 0;
  std::int64_t charge = 0;
};

class ReachTail {
 public:
  ReachTail() = default;
  ReachTail(const std::vector<TailRow>& rows, std::int64_t chargeNumber);

  // Whether the level is decided exactly here.
  bool Has(std::size_t level) const { return level < levels_.size() && levels_[level].tail >= 0; }
  // Whether the rows of the level can take the partial sum (mass, charge)
  // to one of the sorted targets at the charge number; true where the level
  // is not decided here.
  bool Test(std::size_t level, std::int64_t mass, std::int64_t charge, const std::vector<std::int64_t>& targets) const;

  __extension__ using Wide = __int128;

  // The rows that move the sums below one level, and what their test needs
  // beyond the rest of the way.
  struct Tail {
    int moving = 0;  // 0 to 3
    // The rows' steps and their highest counts less their lowest; the
    // first two independent when there are two or three.
    std::int64_t stepMass[3] = {};
    std::int64_t stepCharge[3] = {};
    std::int64_t top[3] = {};
    // The least and most mass and charge the rows add beyond their lowest
    // counts.
    std::int64_t massLo = 0;
    std::int64_t massHi = 0;
    std::int64_t chargeLo = 0;
    std::int64_t chargeHi = 0;
    Wide det = 0;  // of the first two steps
    // For three rows: x = (A1 - z * b1) / det and y = (A2 - z * b2) / det,
    // whole when z = r_i mod m_i: r_i from A_i by g_i and inv_i.
    Wide b1 = 0, b2 = 0;
    Wide g1 = 1, m1 = 1, inv1 = 0;
    Wide g2 = 1, m2 = 1, inv2 = 0;
    // Joining the two: z = r1 mod m1 and z = r2 mod m2.
    Wide g12 = 1, inv12 = 0, lcm = 1;
  };

 private:
  bool Reaches(const Tail& tail, Wide restMass, Wide restCharge) const;

  struct Level {
    int tail = -1;  // index into tails_, or -1
    // The sums of the rows of the level at their lowest counts.
    std::int64_t baseMass = 0;
    std::int64_t baseCharge = 0;
  };
  // The most targets one test tries; past them it says yes.
  static constexpr int kTargetsTried = 64;

  std::int64_t chargeNumber_ = 0;
  std::vector<Tail> tails_;
  std::vector<Level> levels_;
};

}  // namespace velmora::search_detail
