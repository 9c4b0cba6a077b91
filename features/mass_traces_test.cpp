#include "mass_traces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velmora::features {
namespace {

using spectra::Peak;

// A run of one scan per row, half a second apart.
CentroidRun RunOf(const std::vector<std::vector<Peak>>& scans) {
  CentroidRun run;
  for (std::size_t s = 0; s < scans.size(); ++s) run.AddScan(0.5 * static_cast<double>(s), scans[s]);
  return run;
}

std::vector<int> ScansOf(const CentroidRun& run, const MassTrace& trace) {
  std::vector<int> scans;
  for (std::size_t i = 0; i < trace.centroids.size(); ++i) {
    if (trace.centroids[i] != kNoCentroid) scans.push_back(run.ScanOf(trace.centroids[i]));
  }
  return scans;
}

struct GapCase {
  std::string name;
  std::vector<bool> present;  // the ion's centroid in each scan
  std::vector<std::vector<int>> traces;  // the scans of each trace, most intense seed first
};

void PrintTo(const GapCase& c, std::ostream* out) { *out << c.name; }

class GapTest : public ::testing::TestWithParam<GapCase> {};

// Caffeine's [M+H]+ at 195.087652 in every scan where it is present, the
// apex in the middle; a gap of up to two scans is bridged.
TEST_P(GapTest, GapsOfTwoScansAreBridged) {
  const GapCase& c = GetParam();
  std::vector<std::vector<Peak>> scans;
  const int n = static_cast<int>(c.present.size());
  for (int s = 0; s < n; ++s) {
    scans.push_back({});
    if (c.present[static_cast<std::size_t>(s)]) scans.back().push_back({195.087652, 1000.0 + 100 * (n - std::abs(2 * s - n))});
  }
  TraceSettings settings;
  settings.minPoints = 2;
  const CentroidRun run = RunOf(scans);
  const std::vector<MassTrace> traces = BuildMassTraces(run, settings);
  std::vector<std::vector<int>> found;
  for (const MassTrace& trace : traces) found.push_back(ScansOf(run, trace));
  EXPECT_EQ(found, c.traces);
}

INSTANTIATE_TEST_SUITE_P(
    Traces, GapTest,
    ::testing::Values(GapCase{"Unbroken", {1, 1, 1, 1, 1, 1}, {{0, 1, 2, 3, 4, 5}}},
                      GapCase{"OneScanMissing", {1, 1, 0, 1, 1, 1}, {{0, 1, 3, 4, 5}}},
                      GapCase{"TwoScansMissing", {1, 1, 1, 0, 0, 1, 1}, {{0, 1, 2, 5, 6}}},
                      // The trace seeded at scan 2 (the higher half) and the rest apart.
                      GapCase{"ThreeScansMissing", {1, 1, 1, 0, 0, 0, 1, 1}, {{0, 1, 2}, {6, 7}}}),
    [](const auto& info) { return info.param.name; });

TEST(MassTraces, FollowTheNearestCentroidOfTwoIonsFivePpmApart) {
  // Two co-eluting ions 5 ppm apart (at 300.1 and 300.1015) within a 10 ppm
  // tolerance: each trace keeps its own ion.
  std::vector<std::vector<Peak>> scans;
  for (int s = 0; s < 6; ++s) scans.push_back({{300.1000 + 0.0002 * (s % 2), 5000}, {300.1015 - 0.0002 * (s % 2), 3000}});
  const CentroidRun run = RunOf(scans);
  const std::vector<MassTrace> traces = BuildMassTraces(run, {});
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_NEAR(traces[0].mz, 300.1001, 1e-6);
  EXPECT_NEAR(traces[1].mz, 300.1014, 1e-6);
  EXPECT_EQ(traces[0].points, 6);
  EXPECT_EQ(traces[1].points, 6);
}

TEST(MassTraces, FollowAnMzThatDriftsBeyondTheToleranceOfItsStart) {
  // 1.5 ppm a scan: the last centroid is 16.5 ppm from the first, each
  // within 10 ppm of the mean so far.
  std::vector<std::vector<Peak>> scans;
  for (int s = 0; s < 12; ++s) scans.push_back({{500.0 * (1 + 1.5e-6 * s), 1000.0 - s}});
  const CentroidRun run = RunOf(scans);
  const std::vector<MassTrace> traces = BuildMassTraces(run, {});
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].points, 12);
}

TEST(MassTraces, LeaveOutPeaksThatAreNoMeasurement) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  CentroidRun run;
  run.AddScan(1.0, std::vector<Peak>{{100, 0}, {101, -5}, {102, nan}, {nan, 10}, {103, inf}, {-4, 10}, {104, 20}});
  EXPECT_EQ(run.size(), 1u);
  EXPECT_EQ(run.dropped(), 6);
  EXPECT_DOUBLE_EQ(run.mz(0), 104);
}

TEST(NoiseLevel, IsTheMedianOfTheCentroidsWithoutNeighbours) {
  // A trace at 200 in every scan, and in each scan lone noise peaks of 10,
  // 20 and 30 at m/z that no other scan has.
  std::vector<std::vector<Peak>> scans;
  for (int s = 0; s < 40; ++s) {
    scans.push_back({{100.0 + s, 10}, {200, 5000}, {300.0 + s, 20}, {400.0 + s, 30}});
  }
  const CentroidRun run = RunOf(scans);
  EXPECT_DOUBLE_EQ(EstimateNoiseLevel(run, {}), 20);
}

TEST(NoiseLevel, IsTheLowestHeightOfARunWithoutLoneCentroids) {
  std::vector<std::vector<Peak>> scans;
  for (int s = 0; s < 40; ++s) scans.push_back({{200, 5000.0 + s}, {250, 800}});
  const CentroidRun run = RunOf(scans);
  EXPECT_DOUBLE_EQ(EstimateNoiseLevel(run, {}), 800);
}

}  // namespace
}  // namespace velmora::features
