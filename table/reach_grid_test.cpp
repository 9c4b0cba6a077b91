#include "reach_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace velmora::search_detail {
namespace {

// The values of each level from which the remaining rows reach a target,
// by listing every sum: what the sets are held to.
std::vector<std::set<std::int64_t>> ListedLevels(const std::vector<LineRow>& rows,
                                                 const std::vector<std::int64_t>& targets) {
  std::vector<std::set<std::int64_t>> levels(rows.size() + 1);
  levels.back().insert(targets.begin(), targets.end());
  for (std::size_t r = rows.size(); r-- > 0;) {
    for (std::int64_t value : levels[r + 1]) {
      for (std::int64_t c = rows[r].lo; c < rows[r].lo + rows[r].span; ++c) levels[r].insert(value - c * rows[r].step);
    }
  }
  return levels;
}

struct LineCase {
  std::vector<LineRow> rows;
  std::vector<ReachLines::Range> domains;
  std::vector<std::int64_t> targets;
};

// Up to five rows of small steps of either sign, some of one count or no
// step; the domains are the whole reach of the rows before and after.
LineCase MakeLineCase(std::mt19937& random) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  LineCase c;
  const int rows = uniform(1, 5);
  for (int r = 0; r < rows; ++r) {
    const int lo = uniform(-4, 3);
    const int span = uniform(0, 5) == 0 ? 1 : uniform(1, 12);
    const int step = uniform(0, 5) == 0 ? 0 : uniform(-9, 30);
    c.rows.push_back({lo, span, step});
  }
  const int targets = uniform(1, 6);
  for (int i = 0; i < targets; ++i) c.targets.push_back(uniform(-40, 200));
  std::sort(c.targets.begin(), c.targets.end());
  std::vector<std::int64_t> prefixLo{0}, prefixHi{0};
  for (const LineRow& row : c.rows) {
    const std::int64_t a = row.lo * row.step, b = (row.lo + row.span - 1) * row.step;
    prefixLo.push_back(prefixLo.back() + std::min(a, b));
    prefixHi.push_back(prefixHi.back() + std::max(a, b));
  }
  // As the search makes them: the reach of the rows before, cut to the
  // window from which the rows after can reach a target, so that the sets
  // meet the edges of their ranges.
  std::vector<std::int64_t> suffixLo(c.rows.size() + 1, 0), suffixHi(c.rows.size() + 1, 0);
  for (std::size_t r = c.rows.size(); r-- > 0;) {
    const LineRow& row = c.rows[r];
    const std::int64_t a = row.lo * row.step, b = (row.lo + row.span - 1) * row.step;
    suffixLo[r] = suffixLo[r + 1] + std::min(a, b);
    suffixHi[r] = suffixHi[r + 1] + std::max(a, b);
  }
  for (std::size_t k = 0; k <= c.rows.size(); ++k) {
    c.domains.push_back({std::max(prefixLo[k], c.targets.front() - suffixHi[k]),
                         std::min(prefixHi[k], c.targets.back() - suffixLo[k])});
  }
  return c;
}

TEST(ReachLinesTest, ExactWithinTheBudgetAndNeverMissingAValueInBuckets) {
  int coarse = 0;
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 random(seed);
    const LineCase c = MakeLineCase(random);
    const std::vector<std::set<std::int64_t>> listed = ListedLevels(c.rows, c.targets);
    for (double budget : {1e6, 300.0, 120.0, 60.0}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " budget " + std::to_string(budget));
      const ReachLines lines(c.rows, c.domains, c.targets, budget);
      if (lines.bucketBits() > 0) ++coarse;
      for (std::size_t k = 0; k < listed.size(); ++k) {
        for (std::int64_t v = c.domains[k].lo; v <= c.domains[k].hi; ++v) {
          const bool reaches = listed[k].count(v) != 0;
          if (reaches) {
            ASSERT_TRUE(lines.Test(k, v)) << "level " << k << " value " << v;
          } else if (budget >= 1e6) {
            ASSERT_FALSE(lines.Test(k, v)) << "level " << k << " value " << v;
          }
        }
      }
    }
  }
  EXPECT_GT(coarse, 100);
}

// Steps of one mass unit on odd targets from even sums: exact lines see
// that nothing is reached, whatever the width.
TEST(ReachLinesTest, EvenStepsNeverReachAnOddTarget) {
  const std::vector<LineRow> rows{{1, 2, 300}, {-3000, 6001, 2}, {0, 3001, 18}};
  const std::vector<ReachLines::Range> domains{{0, 0}, {300, 600}, {-5700, 6600}, {-5700, 60618}};
  const ReachLines lines(rows, domains, {301, 323, 601}, 1 << 20);
  EXPECT_EQ(lines.bucketBits(), 0);
  EXPECT_FALSE(lines.Test(1, 300));
  EXPECT_FALSE(lines.Test(1, 600));
  EXPECT_TRUE(lines.Test(1, 301));  // odd: 301 itself is a target
  EXPECT_FALSE(lines.Test(2, 210));
  EXPECT_TRUE(lines.Test(2, 211));  // 211 + 5 * 18 = 301
}

// One wide row of heavy steps between two narrow levels: the sweep would
// pass 1.3 billion values 17 times over, though the lines themselves hold
// 200,002. The buckets grow until the sweep is cheap, and the set still
// holds the multiples of the step that reach the target and no value far
// from them.
TEST(ReachLinesTest, AWideRowBetweenNarrowLevelsCoarsensTheBuckets) {
  const std::int64_t target = std::int64_t{40000} * 32767;
  const std::vector<LineRow> rows{{0, 65536, 32767}};
  const std::vector<ReachLines::Range> domains{{-100000, 100000}, {target, target}};
  const ReachLines lines(rows, domains, {target}, 1e9);
  EXPECT_GE(lines.bucketBits(), 4);
  EXPECT_LE(lines.bucketBits(), 8);
  for (std::int64_t reaches : {-98301, -32767, 0, 65534}) EXPECT_TRUE(lines.Test(0, reaches)) << reaches;
  for (std::int64_t misses : {-50000, 16000, 80000}) EXPECT_FALSE(lines.Test(0, misses)) << misses;
}

}  // namespace
}  // namespace velmora::search_detail
