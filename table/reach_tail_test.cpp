#include "reach_tail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace velmora::search_detail {
namespace {

using Sums = std::set<std::pair<std::int64_t, std::int64_t>>;

// Every (mass, charge) sum of the rows from `from` on, listed.
Sums ListSums(const std::vector<TailRow>& rows, std::size_t from) {
  Sums sums{{0, 0}};
  for (std::size_t r = from; r < rows.size(); ++r) {
    Sums next;
    for (const auto& [mass, charge] : sums) {
      for (std::int64_t c = rows[r].lo; c < rows[r].lo + rows[r].span; ++c)
        next.emplace(mass + c * rows[r].mass, charge + c * rows[r].charge);
    }
    sums = std::move(next);
  }
  return sums;
}

// Up to five rows of small steps of either sign, parallel, zero or of one
// count among them, so that every level holds zero to three moving rows or
// more; each level the test decides must answer as the listed sums do.
TEST(ReachTailTest, DecidesExactlyWhatTheLastThreeMovingRowsReach) {
  int decided = 0, reached = 0;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 random(seed);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<TailRow> rows;
    const int count = uniform(1, 5);
    for (int i = 0; i < count; ++i) {
      const int span = uniform(0, 4) == 0 ? 1 : uniform(2, 9);
      std::int64_t mass = uniform(-7, 9), charge = uniform(-3, 3);
      if (uniform(0, 5) == 0 && !rows.empty()) {
        // Parallel to the row before.
        const int times = uniform(-2, 2);
        mass = rows.back().mass * times;
        charge = rows.back().charge * times;
      }
      rows.push_back({uniform(-4, 3), span, mass, charge});
    }
    const std::int64_t chargeNumber = uniform(-4, 4);
    const ReachTail tail(rows, chargeNumber);
    for (std::size_t k = 0; k <= rows.size(); ++k) {
      if (!tail.Has(k)) continue;
      ++decided;
      const Sums sums = ListSums(rows, k);
      SCOPED_TRACE("seed " + std::to_string(seed) + " level " + std::to_string(k));
      for (std::int64_t mass = -40; mass <= 40; ++mass) {
        for (std::int64_t charge = -16; charge <= 16; ++charge) {
          // From the partial sum (mass, charge) to the targets 0 and 5.
          const bool reaches = sums.count({-mass, chargeNumber - charge}) != 0 ||
                               sums.count({5 - mass, chargeNumber - charge}) != 0;
          reached += reaches ? 1 : 0;
          ASSERT_EQ(tail.Test(k, mass, charge, {0, 5}), reaches) << "partial sum " << mass << "," << charge;
        }
      }
    }
  }
  EXPECT_GT(decided, 400);
  EXPECT_GT(reached, 5000);
}

// Whether x * s1 + y * s2 + z * s3 = (mass, charge) for counts in the
// rows' ranges, by trying every z and solving for x and y by Cramer's rule.
bool SolvesByEveryThirdCount(const std::vector<TailRow>& rows, std::int64_t mass, std::int64_t charge) {
  const TailRow& a = rows[0];
  const TailRow& b = rows[1];
  const std::int64_t det = a.mass * b.charge - b.mass * a.charge;
  for (std::int64_t z = rows[2].lo; z < rows[2].lo + rows[2].span; ++z) {
    const std::int64_t m = mass - z * rows[2].mass, q = charge - z * rows[2].charge;
    const std::int64_t xd = m * b.charge - b.mass * q, yd = a.mass * q - a.charge * m;
    if (xd % det != 0 || yd % det != 0) continue;
    const std::int64_t x = xd / det, y = yd / det;
    if (x >= a.lo && x < a.lo + a.span && y >= b.lo && y < b.lo + b.span) return true;
  }
  return false;
}

// Three rows of 16-bit steps over their whole count range: 2^48
// compositions, whose sums at any one charge are too sparse for the lattice
// (every class is reached) or the polygon to see. The test finds the sum of
// a composition, and answers for the sums a unit or two beside it as trying
// every count of the third row does.
TEST(ReachTailTest, FindsTheSparseSumsOfThreeWideRows) {
  const std::vector<TailRow> rows{{-32768, 65536, 31013, -17291}, {-32768, 65536, -22307, 29989},
                                  {-32768, 65536, 12345, 32761}};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> count(-32768, 32767);
  int missed = 0;
  for (int round = 0; round < 12; ++round) {
    std::int64_t mass = 0, charge = 0;
    for (const TailRow& row : rows) {
      const int c = count(random);
      mass += c * row.mass;
      charge += c * row.charge;
    }
    const ReachTail tail(rows, charge);
    EXPECT_TRUE(tail.Test(0, 0, 0, {mass}));
    EXPECT_TRUE(tail.Test(0, -mass, 0, {0}));
    for (const auto& [dm, dq] : {std::pair{1, 0}, std::pair{2, 0}, std::pair{0, 1}, std::pair{-1, -1}}) {
      const bool solves = SolvesByEveryThirdCount(rows, mass + dm, charge + dq);
      missed += solves ? 0 : 1;
      EXPECT_EQ(tail.Test(0, -dm, -dq, {mass}), solves) << "round " << round << " beside by " << dm << "," << dq;
    }
  }
  EXPECT_GT(missed, 40);
}

}  // namespace
}  // namespace velmora::search_detail
