#include "coelution.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora::groups {
namespace {

using features::Feature;

// A feature of the given heights on consecutive scans from `first`, one
// scan every half second, its apex at the highest point.
Feature Trace(int first, const std::vector<double>& heights) {
  Feature feature;
  for (std::size_t i = 0; i < heights.size(); ++i) {
    const int scan = first + static_cast<int>(i);
    feature.profile.push_back({scan, scan * 0.5, 200.0, heights[i]});
    if (heights[i] > feature.intensity) {
      feature.intensity = heights[i];
      feature.rt = scan * 0.5;
    }
  }
  return feature;
}

TEST(SmoothedProfile, WeighsEachPointAndItsNextScans) {
  // Interior points: 1/4, 1/2, 1/4; an end point keeps its own half and its
  // one neighbour's quarter, over 3/4.
  EXPECT_EQ(SmoothedProfile(Trace(1, {0, 4, 8, 4, 0})), (std::vector<double>{4.0 / 3, 4, 6, 4, 4.0 / 3}));
  // Across a missing scan nothing is borrowed.
  Feature gapped = Trace(1, {4, 8, 4});
  gapped.profile[2].scan = 4;
  EXPECT_EQ(SmoothedProfile(gapped), (std::vector<double>{16.0 / 3, 20.0 / 3, 4}));
}

struct CompareCase {
  const char* name;
  Feature a;
  Feature b;
  double correlation;
  int sharedScans;
};

void PrintTo(const CompareCase& c, std::ostream* out) { *out << c.name; }

class CompareTest : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareTest, CorrelatesTheSharedScans) {
  const CompareCase& c = GetParam();
  const Coelution result = Compare(c.a, c.b);
  EXPECT_NEAR(result.correlation, c.correlation, 1e-12);
  EXPECT_EQ(result.sharedScans, c.sharedScans);
  EXPECT_DOUBLE_EQ(result.apexDistance, std::abs(c.a.rt - c.b.rt));
}

// The smoothing is a weighted mean, so a trace scaled and shifted in height
// keeps a correlation of exactly 1, and one mirrored in height exactly -1.
INSTANTIATE_TEST_SUITE_P(Profiles, CompareTest,
                         testing::Values(
                             CompareCase{"scaled", Trace(10, {1, 3, 9, 5, 2, 1}), Trace(10, {3, 9, 27, 15, 6, 3}), 1, 6},
                             CompareCase{"raised", Trace(10, {1, 3, 9, 5, 2, 1}), Trace(10, {11, 13, 19, 15, 12, 11}), 1, 6},
                             CompareCase{"mirrored", Trace(10, {1, 3, 9, 5, 2}), Trace(10, {9, 7, 1, 5, 8}), -1, 5},
                             CompareCase{"flat", Trace(10, {1, 3, 9, 5, 2}), Trace(10, {4, 4, 4, 4, 4}), 0, 5},
                             CompareCase{"disjoint", Trace(10, {1, 3, 9, 5, 2}), Trace(20, {1, 3, 9, 5, 2}), 0, 0}),
                         [](const auto& info) { return info.param.name; });

struct CoeluteCase {
  const char* name;
  Feature a;
  Feature b;
  bool coelute;
};

void PrintTo(const CoeluteCase& c, std::ostream* out) { *out << c.name; }

class CoeluteTest : public testing::TestWithParam<CoeluteCase> {};

TEST_P(CoeluteTest, KeepsTheThresholds) {
  const CoeluteCase& c = GetParam();
  EXPECT_EQ(Coelute(c.a, c.b, CoelutionSettings{}).has_value(), c.coelute);
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, CoeluteTest,
    testing::Values(
        CoeluteCase{"same_shape", Trace(10, {1, 3, 9, 5, 2, 1}), Trace(10, {2, 6, 18, 10, 4, 2}), true},
        // Apexes 3.5 s apart: beyond the default 3 s.
        CoeluteCase{"apexes_too_far", Trace(10, {1, 3, 9, 5, 2, 1, 1, 1, 1, 1}),
                    Trace(10, {1, 1, 1, 1, 1, 1, 1, 1, 3, 9}), false},
        // Apexes one scan apart, but one trace falls where the other rises.
        CoeluteCase{"shapes_differ", Trace(10, {9, 8, 7, 6, 5, 4}), Trace(10, {4, 5, 6, 7, 8, 9}), false},
        // Three shared scans are fewer than the default four.
        CoeluteCase{"too_few_shared_scans", Trace(10, {1, 3, 9, 5, 2}), Trace(12, {9, 5, 2, 1, 0.5}), false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace velmora::groups
