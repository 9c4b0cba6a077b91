#include "decomposer.h"

#include "mass_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace velmora::formula {
namespace {

ElementRanges Ranges(const char16_t* text) {
  auto ranges = ParseElementRanges(QStringView(text));
  EXPECT_TRUE(ranges.ok()) << ranges.message().toStdString();
  return ranges.ok() ? *ranges : ElementRanges{};
}

Decomposer Make(const ElementRanges& ranges) {
  auto decomposer = Decomposer::Create(ranges);
  EXPECT_TRUE(decomposer.ok());
  return std::move(decomposer).value();
}

using Formulas = std::vector<std::vector<int>>;

// Every vector of the box, mass summed in the order of the ranges.
Formulas BruteForce(const ElementRanges& ranges, MassWindow window) {
  Formulas found;
  std::vector<int> counts;
  for (const ElementRange& range : ranges) counts.push_back(range.minimum);
  while (true) {
    double mass = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i) mass += counts[i] * ranges[i].element->monoisotopicMass;
    if (mass >= window.lowest && mass <= window.highest) found.push_back(counts);
    std::size_t i = 0;
    while (i < ranges.size() && counts[i] == ranges[i].maximum) {
      counts[i] = ranges[i].minimum;
      ++i;
    }
    if (i == ranges.size()) break;
    ++counts[i];
  }
  return found;
}

Formulas Decomposed(const Decomposer& decomposer, MassWindow window) {
  Formulas found;
  decomposer.Decompose(window, [&found](std::span<const int> counts, double) {
    found.emplace_back(counts.begin(), counts.end());
  });
  std::sort(found.begin(), found.end());
  return found;
}

double MassOf(const ElementRanges& ranges, const std::vector<int>& counts) {
  double mass = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) mass += counts[i] * ranges[i].element->monoisotopicMass;
  return mass;
}

struct AlphabetCase {
  const char* name;
  const char16_t* ranges;
  double lightest;  // target masses drawn from here
  double heaviest;
  double windowDa;  // window width
};
void PrintTo(const AlphabetCase& c, std::ostream* out) { *out << c.name; }

class MatchesBruteForce : public ::testing::TestWithParam<AlphabetCase> {};

// Random windows over small boxes: the decomposition finds exactly the
// vectors that plain enumeration finds.
TEST_P(MatchesBruteForce, OnRandomWindows) {
  const AlphabetCase& c = GetParam();
  const ElementRanges ranges = Ranges(c.ranges);
  const Decomposer decomposer = Make(ranges);
  std::mt19937_64 random(20070327);
  std::uniform_real_distribution<double> target(c.lightest, c.heaviest);
  std::size_t total = 0;
  for (int query = 0; query < 40; ++query) {
    const double centre = target(random);
    const MassWindow window{centre - c.windowDa / 2, centre + c.windowDa / 2};
    Formulas expected = BruteForce(ranges, window);
    std::sort(expected.begin(), expected.end());
    total += expected.size();
    ASSERT_EQ(Decomposed(decomposer, window), expected) << "window " << window.lowest << ".." << window.highest;
  }
  EXPECT_GT(total, 0u);  // the windows must have held formulas to compare
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, MatchesBruteForce,
    ::testing::Values(AlphabetCase{"CHNOPS_Narrow", u"C0-12H0-30N0-4O0-8P0-2S0-2", 100, 300, 0.01},
                      AlphabetCase{"CHNOPS_Wide", u"C0-12H0-30N0-4O0-8P0-2S0-2", 100, 300, 0.3},
                      // Wider than a carbon: the residue table gives way to trying every count.
                      AlphabetCase{"WiderThanCarbon", u"C0-10H0-20N0-3O0-5", 50, 200, 13},
                      AlphabetCase{"LowerBounds", u"C3-14H4-28N1-4O2-7", 150, 320, 0.05},
                      AlphabetCase{"Halogens", u"C0-10H0-20Cl0-3Br0-2O0-4", 100, 450, 0.02},
                      AlphabetCase{"TwoElements", u"C0-60H0-120", 50, 900, 0.02},
                      AlphabetCase{"OneElement", u"S0-40", 30, 1000, 1.5},
                      AlphabetCase{"SmallRanges", u"C0-3H0-5N0-2O0-2Na0-1K0-1", 20, 150, 0.2}),
    [](const auto& info) { return std::string(info.param.name); });

struct EdgeCase {
  const char* name;
  const char16_t* ranges;
  std::vector<int> counts;
  double publishedMass;  // monoisotopic, from the literature
};
void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class KeepsWindowEdges : public ::testing::TestWithParam<EdgeCase> {};

// A formula just inside either edge of a 5 ppm window is found; just outside
// it is not. The box is small enough for the brute force to agree on all.
TEST_P(KeepsWindowEdges, AtBothEnds) {
  const EdgeCase& c = GetParam();
  const ElementRanges ranges = Ranges(c.ranges);
  const Decomposer decomposer = Make(ranges);
  const double mass = MassOf(ranges, c.counts);
  EXPECT_NEAR(mass, c.publishedMass, 5e-6);
  const chemistry::Tolerance tolerance{5, chemistry::Tolerance::Unit::kPpm};
  for (const double errorPpm : {4.9999, -4.9999, 5.0001, -5.0001, 0.0}) {
    const double observed = mass * (1 + errorPpm * 1e-6);
    Formulas kept;
    for (const std::vector<int>& counts : Decomposed(decomposer, TheoreticalWindow(observed, tolerance))) {
      if (tolerance.Accepts(observed, MassOf(ranges, counts))) kept.push_back(counts);
    }
    Formulas expected;
    for (const std::vector<int>& counts : BruteForce(ranges, {observed * 0.99, observed * 1.01})) {
      if (tolerance.Accepts(observed, MassOf(ranges, counts))) expected.push_back(counts);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected) << errorPpm << " ppm";
    const bool inside = std::abs(errorPpm) < 5;
    EXPECT_EQ(std::find(kept.begin(), kept.end(), c.counts) != kept.end(), inside) << errorPpm << " ppm";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Compounds, KeepsWindowEdges,
    ::testing::Values(EdgeCase{"Glucose", u"C0-12H0-30N0-4O0-8P0-2S0-2", {6, 12, 0, 6, 0, 0}, 180.063388},
                      EdgeCase{"Caffeine", u"C0-12H0-30N0-4O0-8P0-2S0-2", {8, 10, 4, 2, 0, 0}, 194.080376},
                      EdgeCase{"Methionine", u"C0-12H0-30N0-4O0-8P0-2S0-2", {5, 11, 1, 2, 0, 1}, 149.051049},
                      EdgeCase{"PhosphoSerine", u"C0-12H0-30N0-4O0-8P0-2S0-2", {3, 8, 1, 6, 1, 0}, 185.008923},
                      EdgeCase{"Chloramphenicol", u"C5-12H5-15Cl0-3N0-3O0-6", {11, 12, 2, 2, 5}, 322.012327}),
    [](const auto& info) { return std::string(info.param.name); });

// Memory is the residue table: one entry per count of the widest range,
// whatever the mass or tolerance asked.
TEST(Decomposer, TablesDoNotGrowWithQueries) {
  const Decomposer decomposer = Make(Ranges(kDefaultElementRanges));
  const std::size_t before = decomposer.TableBytes();
  decomposer.DecomposeAll(TheoreticalWindow(1500, {50, chemistry::Tolerance::Unit::kPpm}));
  EXPECT_EQ(decomposer.TableBytes(), before);
  EXPECT_LT(before, 16u * 1024u);
}

// A visitor that wants no more sees exactly the first vectors of the whole
// walk, and none after it said so; one that never stops sees them all.
TEST(Decomposer, StopsWhereTheVisitorSays) {
  const ElementRanges ranges = Ranges(u"C0-30H0-60N0-5O0-10");
  const Decomposer decomposer = Make(ranges);
  const MassWindow window = TheoreticalWindow(400, {200, chemistry::Tolerance::Unit::kPpm});
  const std::vector<int> all = decomposer.DecomposeAll(window);
  const std::size_t size = ranges.size();
  ASSERT_GT(all.size(), 20 * size);
  EXPECT_EQ(all.size() / size, BruteForce(ranges, window).size());
  for (const std::size_t wanted : {std::size_t{1}, std::size_t{7}, all.size() / size}) {
    SCOPED_TRACE(wanted);
    std::vector<int> seen;
    decomposer.DecomposeWhile(window, [&](std::span<const int> counts, double) {
      seen.insert(seen.end(), counts.begin(), counts.end());
      return seen.size() < wanted * size;
    });
    EXPECT_EQ(seen, std::vector<int>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(wanted * size)));
  }
}

TEST(Decomposer, RefusesAnEmptyAlphabet) {
  const auto decomposer = Decomposer::Create({});
  ASSERT_FALSE(decomposer.ok());
  EXPECT_EQ(decomposer.message().toStdString(), "no elements given");
}

}  // namespace
}  // namespace velmora::formula
