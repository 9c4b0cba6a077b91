#include "reach_hull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace velmora::search_detail {
namespace {

// Every (mass, charge) sum of the rows from `from` on, listed.
void ListSums(const std::vector<HullRow>& rows, std::size_t from, std::int64_t mass, std::int64_t charge,
              std::vector<std::pair<std::int64_t, std::int64_t>>& sums) {
  if (from == rows.size()) {
    sums.emplace_back(mass, charge);
    return;
  }
  const HullRow& row = rows[from];
  for (std::int64_t c = row.lo; c < row.lo + row.span; ++c) {
    ListSums(rows, from + 1, mass + c * row.mass, charge + c * row.charge, sums);
  }
}

TEST(ReachHullsTest, HoldsEverySumAndTheCornersOfTheirHull) {
  std::mt19937 random(5);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 200; ++round) {
    std::vector<HullRow> rows;
    const int count = uniform(1, 4);
    for (int i = 0; i < count; ++i) {
      rows.push_back({uniform(-3, 2), uniform(0, 4) == 0 ? 1 : uniform(1, 5), uniform(-9, 30), uniform(-2, 2)});
    }
    const ReachHulls hulls(rows, 1 << 20);
    SCOPED_TRACE("round " + std::to_string(round));
    for (std::size_t k = 0; k <= rows.size(); ++k) {
      ASSERT_TRUE(hulls.Has(k));
      std::vector<std::pair<std::int64_t, std::int64_t>> sums;
      ListSums(rows, k, 0, 0, sums);
      for (const auto& [mass, charge] : sums) {
        // The sum itself as the one target, from the origin.
        ASSERT_TRUE(hulls.Test(k, 0, 0, {mass}, charge)) << "level " << k << " sum " << mass << "," << charge;
      }
      // The extremes at the lowest charge are sums: nothing beyond them.
      const auto lowest = std::min_element(sums.begin(), sums.end(), [](const auto& a, const auto& b) {
        return a.second < b.second || (a.second == b.second && a.first < b.first);
      });
      EXPECT_FALSE(hulls.Test(k, 0, 0, {lowest->first - 1}, lowest->second));
      EXPECT_FALSE(hulls.Test(k, 0, 0, {lowest->first}, lowest->second - 1));
    }
  }
}

// Rows of (1, +1) and (1, 0), counts 0..10 each: at charge 10 only masses
// 10..20 are sums, although the box of mass and charge reaches 0..20.
TEST(ReachHullsTest, CutsTheCornersOfTheBox) {
  const ReachHulls hulls({{0, 11, 1, 1}, {0, 11, 1, 0}}, 1 << 10);
  EXPECT_FALSE(hulls.Test(0, 0, 0, {9}, 10));
  EXPECT_TRUE(hulls.Test(0, 0, 0, {10}, 10));
  EXPECT_TRUE(hulls.Test(0, 0, 0, {20}, 10));
  EXPECT_FALSE(hulls.Test(0, 0, 0, {21}, 10));
  // At charge 4 the masses 4..14.
  EXPECT_FALSE(hulls.Test(0, 0, 0, {3, 15}, 4));
  EXPECT_TRUE(hulls.Test(0, 0, 0, {3, 14}, 4));
  EXPECT_FALSE(hulls.Test(0, 0, 0, {3, 14}, 11));
}

// Rows of (2, 1) and (-1, 1), counts 0..2: the polygon (0, 0), (4, 2),
// (2, 4), (-2, 2). On the side of most mass the edge of (4, 2) holds
// charges 0 to 2 and that of (-2, 2) the rest; on the other side the other
// way round.
TEST(ReachHullsTest, NamesTheEdgeAtACharge) {
  const ReachHulls hulls({{0, 3, 2, 1}, {0, 3, -1, 1}}, 1 << 10);
  struct EdgeCase {
    std::int64_t charge;
    bool right;
    std::int64_t mass, chargeStep;
  };
  for (const EdgeCase& c : {EdgeCase{0, true, 4, 2}, EdgeCase{1, true, 4, 2}, EdgeCase{3, true, -2, 2},
                            EdgeCase{4, true, -2, 2}, EdgeCase{1, false, -2, 2}, EdgeCase{3, false, 4, 2}}) {
    std::int64_t mass = 0, chargeStep = 0;
    ASSERT_TRUE(hulls.EdgeAt(0, c.charge, c.right, mass, chargeStep)) << c.charge << " " << c.right;
    EXPECT_EQ(mass, c.mass) << c.charge << " " << c.right;
    EXPECT_EQ(chargeStep, c.chargeStep) << c.charge << " " << c.right;
  }
  // No row moves the charge: no edge to name.
  std::int64_t mass = 0, chargeStep = 0;
  EXPECT_FALSE(ReachHulls({{0, 3, 5, 0}}, 1 << 10).EdgeAt(0, 0, true, mass, chargeStep));
}

// Rows of counts -32768..32767 with masses 1 to 7 and charges -1, 0 and 1,
// as wide a table as the search is given: 2,505 rows of 15 directions.
std::vector<HullRow> FewDirectionRows(int count) {
  std::vector<HullRow> rows;
  for (int i = 0; i < count; ++i) rows.push_back({-32768, 65536, 1 + i % 7, i % 3 - 1});
  return rows;
}

// Parallel rows make one edge, so every level keeps its polygon within a
// megabyte.
TEST(ReachHullsTest, ParallelRowsShareTheirCorners) {
  const std::vector<HullRow> rows = FewDirectionRows(2505);
  const ReachHulls hulls(rows, std::size_t{1} << 20);
  for (std::size_t k = 0; k <= rows.size(); ++k) ASSERT_TRUE(hulls.Has(k)) << "level " << k;
  // At the highest charge every charged row stands at its end and the
  // uncharged ones range freely: the masses between their two sums.
  std::int64_t charge = 0, fixed = 0, free = 0;
  for (const HullRow& row : rows) {
    const std::int64_t low = row.lo, high = row.lo + row.span - 1;
    if (row.charge > 0) {
      charge += high;
      fixed += high * row.mass;
    } else if (row.charge < 0) {
      charge -= low;
      fixed += low * row.mass;
    } else {
      free += row.mass;
    }
  }
  const std::int64_t lowest = fixed - 32768 * free, highest = fixed + 32767 * free;
  EXPECT_TRUE(hulls.Test(0, 0, 0, {lowest}, charge));
  EXPECT_TRUE(hulls.Test(0, 0, 0, {highest}, charge));
  EXPECT_FALSE(hulls.Test(0, 0, 0, {lowest - 1}, charge));
  EXPECT_FALSE(hulls.Test(0, 0, 0, {highest + 1}, charge));
  EXPECT_FALSE(hulls.Test(0, 0, 0, {lowest}, charge + 1));
}

// The most mass that rows of counts lo..lo+span-1 can add at the charge,
// with counts taken as real numbers: from the least charge, the rows that
// give the most mass per charge first. Worked per level from scratch, in
// long double, apart from the shared tree the search keeps.
long double MostMassAt(const std::vector<HullRow>& rows, std::size_t from, std::int64_t charge) {
  long double mass = 0, least = 0;
  struct Part {
    long double mass, charge;
  };
  std::vector<Part> parts;
  for (std::size_t i = from; i < rows.size(); ++i) {
    const HullRow& row = rows[i];
    const long double m = static_cast<long double>(row.mass) * static_cast<long double>(row.span - 1);
    const long double q = static_cast<long double>(row.charge) * static_cast<long double>(row.span - 1);
    mass += static_cast<long double>(row.lo) * static_cast<long double>(row.mass);
    least += static_cast<long double>(row.lo) * static_cast<long double>(row.charge);
    if (q < 0) {
      mass += m;
      least += q;
      parts.push_back({-m, -q});
    } else if (q > 0) {
      parts.push_back({m, q});
    } else if (m > 0) {
      mass += m;
    }
  }
  std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.mass * b.charge > b.mass * a.charge; });
  long double left = static_cast<long double>(charge) - least;
  for (const Part& part : parts) {
    const long double take = std::min(left, part.charge);
    mass += part.mass * take / part.charge;
    left -= take;
  }
  return mass;
}

// Thousands of rows of random 16-bit masses and charges, each its own
// direction: every level keeps its polygon in the memory the search gives
// it, and the polygon's edge at each charge is the greedy one.
TEST(ReachHullsTest, ManyDirectionsKeepAPolygonAtEveryLevel) {
  std::mt19937 random(29);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::vector<HullRow> rows;
  for (int i = 0; i < 4000; ++i) {
    const int lo = uniform(-32768, 32767);
    rows.push_back({lo, uniform(1, 32767 - lo + 1), uniform(-32768, 32767), uniform(-32768, 32767)});
  }
  const ReachHulls hulls(rows, std::size_t{16} << 20);
  for (std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{1000}, std::size_t{3998}, std::size_t{4000}}) {
    ASSERT_TRUE(hulls.Has(k)) << "level " << k;
  }
  for (std::size_t k : {std::size_t{0}, std::size_t{17}, std::size_t{2500}, std::size_t{3990}}) {
    std::int64_t least = 0, most = 0;
    for (std::size_t i = k; i < rows.size(); ++i) {
      const std::int64_t a = rows[i].lo * rows[i].charge, b = (rows[i].lo + rows[i].span - 1) * rows[i].charge;
      least += std::min(a, b);
      most += std::max(a, b);
    }
    std::int64_t lo = 0, hi = 0;
    EXPECT_FALSE(hulls.MassesAt(k, least - 1, lo, hi));
    EXPECT_FALSE(hulls.MassesAt(k, most + 1, lo, hi));
    for (int i = 0; i <= 8; ++i) {
      const std::int64_t charge = least + (most - least) / 8 * i;
      SCOPED_TRACE("level " + std::to_string(k) + " charge " + std::to_string(charge));
      ASSERT_TRUE(hulls.MassesAt(k, charge, lo, hi));
      // The sums pass 10^13: long double keeps them to a few units.
      EXPECT_NEAR(static_cast<long double>(hi), MostMassAt(rows, k, charge), 4.0L);
      // The least mass is the most of the rows turned round.
      std::vector<HullRow> turned(rows.begin() + static_cast<std::ptrdiff_t>(k), rows.end());
      for (HullRow& row : turned) row.mass = -row.mass;
      EXPECT_NEAR(static_cast<long double>(lo), -MostMassAt(turned, 0, charge), 4.0L);
    }
  }
}

}  // namespace
}  // namespace velmora::search_detail
