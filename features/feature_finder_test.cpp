/*
 * Checks FindFeatures from end to end on runs whose answer is known: a synthetic run is built from
 * compounds with given times, widths and heights, written as mzML to a temporary folder and read
 * back. The fixture holds the folder and the writing, and the parameterised tests derive from it.
 * The builder takes a fixed seed in each test, so the measured values can be held to narrow
 * tolerances and the features counted. Some tests alter the built scans before writing, to reach
 * the rules by which scans and peaks are left out.
 */
#include "feature.h"
#include "synthetic_runs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace velmora::features {
namespace {

// A minute of scans half a second apart with 50 noise peaks each.
RunShape Minute(spectra::Polarity polarity = spectra::Polarity::kPositive) {
  RunShape shape;
  shape.polarity = polarity;
  // Both ends are scanned, 0 and 60 s, which makes the 121 scans that the tests count on.
  shape.rtEnd = 60;
  shape.noisePeaks = 50;
  return shape;
}

class FeatureFinderTest : public ::testing::Test {
 protected:
  QString Write(const std::vector<spectra::Spectrum>& scans, const QString& name = "run.mzML") {
    const QString path = folder_.filePath(name);
    const auto written = WriteMzMl(path, scans);
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and this
    // function returns a path.
    EXPECT_TRUE(written) << written.message().toStdString();
    return path;
  }
  QString Write(const RunShape& shape, const std::vector<ElutingCompound>& compounds, std::uint64_t seed = 1) {
    SyntheticRunBuilder builder(shape, seed);
    for (const ElutingCompound& compound : compounds) EXPECT_TRUE(builder.Add(compound));
    return Write(builder.Build().scans);
  }
  QTemporaryDir folder_;
};

// The features within 5 ppm of an m/z, in RT order.
std::vector<Feature> At(const FeatureRun& run, double mz) {
  std::vector<Feature> found;
  for (const Feature& f : run.features)
    if (std::fabs(f.mz - mz) <= 5e-6 * mz) found.push_back(f);
  return found;
}

TEST_F(FeatureFinderTest, MeasuresTheElutionPeakOfEachIon) {
  // Caffeine, eluting at 30 s with a 6 s wide Gaussian of height 1e6.
  const QString path = Write(Minute(), {{"caffeine", "C8H10N4O2", 30, 6, 1e6, 0, {{"[M+H]+", 1.0}, {"[M+Na]+", 0.25}}}});
  const auto run = FindFeatures(path, {});
  ASSERT_TRUE(run) << run.message().toStdString();
  EXPECT_EQ(run->polarity, spectra::Polarity::kPositive);
  EXPECT_EQ(run->scans.size(), 121u);
  // The second height is the sodium ion's share of the compound's: 0.25 of 1e6.
  for (const auto& [mz, height] : {std::pair{195.087652, 1e6}, std::pair{217.069596, 2.5e5}}) {
    const std::vector<Feature> found = At(*run, mz);
    ASSERT_EQ(found.size(), 1u) << mz;
    const Feature& f = found[0];
    EXPECT_NEAR(f.mz, mz, 1e-6 * mz);
    EXPECT_NEAR(f.rt, 30, 0.5);
    EXPECT_NEAR(f.intensity, height, 0.15 * height);
    // A Gaussian's area: height * FWHM * sqrt(pi / (4 ln 2)).
    EXPECT_NEAR(f.area, height * 6 * 1.064467, 0.08 * height * 6 * 1.064467);
    EXPECT_NEAR(f.fwhm, 6, 0.6);
    // One width from its apex a Gaussian still has a sixteenth of its height, 6.25 %, above the 2
    // % at which CutElutionPeaks ends a peak. That share is reached about 7.1 s out, so both ends
    // must lie more than 6 s away.
    EXPECT_LT(f.rtStart, 30 - 6);
    EXPECT_GT(f.rtEnd, 30 + 6);
    EXPECT_EQ(f.scans, static_cast<int>(f.profile.size()));
    EXPECT_GT(f.snr, 100);
  }
  for (std::size_t i = 0; i < run->features.size(); ++i) {
    EXPECT_EQ(run->features[i].id, static_cast<int>(i) + 1);
    if (i > 0) {
      EXPECT_LE(run->features[i - 1].mz, run->features[i].mz);
    }
  }
}

struct IsomerCase {
  std::string name;
  double apart;  // seconds between the apexes
  double fwhm;
};

// GoogleTest finds this overload by the argument's namespace and prints the case by name when a
// test fails, instead of as raw bytes.
void PrintTo(const IsomerCase& c, std::ostream* out) { *out << c.name; }

class IsomerTest : public FeatureFinderTest, public ::testing::WithParamInterface<IsomerCase> {};

// The two compounds share one formula and so one m/z; only the valley between their peaks can tell
// them apart.
TEST_P(IsomerTest, GiveTwoFeaturesOnOneMz) {
  // Leucine and isoleucine, [M+H]+ at 132.101905 both.
  const IsomerCase& c = GetParam();
  const QString path = Write(Minute(), {{"leucine", "C6H13NO2", 25, c.fwhm, 1e6, 0, {{"[M+H]+", 1.0}}},
                                        {"isoleucine", "C6H13NO2", 25 + c.apart, c.fwhm, 6e5, 0, {{"[M+H]+", 1.0}}}});
  const auto run = FindFeatures(path, {});
  ASSERT_TRUE(run) << run.message().toStdString();
  const std::vector<Feature> found = At(*run, 132.101905);
  ASSERT_EQ(found.size(), 2u);
  // Features are sorted by m/z first, and either of the two measured means may be the lower, so
  // the earlier peak is found by time and not by position.
  EXPECT_NEAR(std::min(found[0].rt, found[1].rt), 25, 0.6);
  EXPECT_NEAR(std::max(found[0].rt, found[1].rt), 25 + c.apart, 0.6);
}

// In the closest case the middle lies 1.5 s, one width, from both apexes, where the raw heights
// are a sixteenth: 62500 and 37500 add up to 1e5, about 0.17 of the lower apex of 6e5. Smoothing
// raises that share, but it stays below the valley ratio of 0.7, so the two maxima are not joined.
INSTANTIATE_TEST_SUITE_P(Features, IsomerTest,
                         ::testing::Values(IsomerCase{"TenSecondsApart", 10, 5}, IsomerCase{"FiveSecondsApart", 5, 3},
                                           IsomerCase{"ThreeSecondsApart", 3, 1.5}),
                         [](const auto& info) { return info.param.name; });

struct NeighbourCase {
  std::string name;
  double ppm;    // the second ion's m/z above the first's
  double apart;  // seconds between the apexes
  std::uint64_t seed;
};

void PrintTo(const NeighbourCase& c, std::ostream* out) { *out << c.name; }

class NeighbourTest : public FeatureFinderTest, public ::testing::WithParamInterface<NeighbourCase> {};

// Where the two traces overlap, the centroids that neither took are no
// third feature.
TEST_P(NeighbourTest, IonsAFewPpmApartOneAfterTheOtherGiveTwoFeatures) {
  const NeighbourCase& c = GetParam();
  ElutingCompound first{"glutamic acid", "C5H9NO4", 25, 6, 3e5, 0, {{"[M+H]+", 1.0}}};
  ElutingCompound second = first;
  second.rt += c.apart;
  second.height = 8e5;
  second.mzShiftPpm = c.ppm;
  const QString path = Write(Minute(), {first, second}, c.seed);
  const auto run = FindFeatures(path, {});
  ASSERT_TRUE(run) << run.message().toStdString();
  // At's 5 ppm could miss an ion shifted by 6 ppm. The 15 ppm, about 0.0022 here, take in both
  // ions and a fragment between them, which would make the count 3.
  std::vector<Feature> found;
  for (const Feature& f : run->features)
    if (std::fabs(f.mz - 148.060434) <= 15e-6 * 148.060434) found.push_back(f);
  ASSERT_EQ(found.size(), 2u);
  std::sort(found.begin(), found.end(), [](const Feature& a, const Feature& b) { return a.rt < b.rt; });
  EXPECT_NEAR(found[0].rt, 25, 1);
  EXPECT_NEAR(found[1].rt, 25 + c.apart, 1);
}

// Runs in which, without the rule, the overlap made a third feature.
INSTANTIATE_TEST_SUITE_P(Features, NeighbourTest,
                         ::testing::Values(NeighbourCase{"ThreePpm", 3.0, 10.8, 14}, NeighbourCase{"FourPpm", 4.0, 10.8, 1},
                                           NeighbourCase{"FivePpm", 5.0, 10.8, 30}, NeighbourCase{"SixPpm", 6.0, 10.8, 11}),
                         [](const auto& info) { return info.param.name; });

TEST_F(FeatureFinderTest, KeepsToTheRetentionTimeWindow) {
  const QString path = Write(Minute(), {{"caffeine", "C8H10N4O2", 15, 4, 1e6, 0, {{"[M+H]+", 1.0}}},
                                        {"theophylline", "C7H8N4O2", 45, 4, 1e6, 0, {{"[M+H]+", 1.0}}}});
  FeatureSettings settings;
  settings.rtFrom = 30;
  settings.rtTo = 60;
  const auto run = FindFeatures(path, settings);
  ASSERT_TRUE(run) << run.message().toStdString();
  EXPECT_TRUE(At(*run, 195.087652).empty());
  EXPECT_EQ(At(*run, 181.071998).size(), 1u);
  // Half-second scans from 30 to 60 s, both ends included, are 61; the 60 before 30 s are counted
  // as skipped without a message.
  EXPECT_EQ(run->scans.size(), 61u);
  EXPECT_EQ(run->skippedScans, 60);
}

TEST_F(FeatureFinderTest, RefusesARunWithoutScansOfItsMode) {
  const QString path = Write(Minute(), {{"caffeine", "C8H10N4O2", 15, 4, 1e6, 0, {{"[M+H]+", 1.0}}}});
  FeatureSettings settings;
  settings.mode = spectra::Polarity::kNegative;
  const auto run = FindFeatures(path, settings);
  ASSERT_FALSE(run);
  EXPECT_EQ(run.message(), path + ": has no MS1 scan of negative polarity with a retention time (121 spectra skipped)");
}

TEST_F(FeatureFinderTest, LeavesOutScansWithoutTimeOrOutOfOrderAndSaysWhich) {
  SyntheticRunBuilder builder(Minute(), 3);
  ASSERT_TRUE(builder.Add({"caffeine", "C8H10N4O2", 30, 6, 1e6, 0, {{"[M+H]+", 1.0}}}));
  std::vector<spectra::Spectrum> scans = builder.Build().scans;
  scans[10].retentionTime.reset();
  // Index 20 now says 10.5 s and index 21 says 10 s. Only the second is out of order, as index 22
  // at 11 s follows 10.5 s again; with the scan without a time that makes two left out of 121.
  std::swap(scans[20].retentionTime, scans[21].retentionTime);
  const QString path = Write(scans);
  const auto run = FindFeatures(path, {});
  ASSERT_TRUE(run) << run.message().toStdString();
  ASSERT_EQ(run->skipped.size(), 2u);
  EXPECT_EQ(run->skipped[0].message, path + ", spectrum 11 (\"scan=11\"): has no retention time; the scan is left out");
  EXPECT_EQ(run->skipped[1].message,
            path + ", spectrum 22 (\"scan=22\"): its retention time 10 s is not after the 10.5 s of the scan before; the "
                   "scan is left out");
  EXPECT_EQ(run->scans.size(), 119u);
  EXPECT_EQ(At(*run, 195.087652).size(), 1u);
}

TEST_F(FeatureFinderTest, RefusesARunWithoutMs1Scans) {
  SyntheticRunBuilder builder(Minute(), 4);
  ASSERT_TRUE(builder.Add({"caffeine", "C8H10N4O2", 30, 6, 1e6, 0, {{"[M+H]+", 1.0}}}));
  std::vector<spectra::Spectrum> scans = builder.Build().scans;
  for (spectra::Spectrum& scan : scans) scan.msLevel = 2;
  const QString path = Write(scans);
  const auto run = FindFeatures(path, {});
  ASSERT_FALSE(run);
  // No polarity is named, because Wants turns these scans away by their level before it looks at
  // their polarity.
  EXPECT_EQ(run.message(), path + ": has no MS1 scan with a retention time (121 spectra skipped)");
}

// A scan with peaks that are no measurement: the scan or its peaks left
// out and said, the run's features found all the same.
struct BadPeakCase {
  std::string name;
  int scan;  // index into the scans, spectrum scan + 1
  std::vector<spectra::Peak> added;
  // 121 when single peaks go and the scan stays, 120 when the whole scan is refused.
  std::size_t scansKept;
  std::string message;  // after the file's path; RUN stands for it within
};

void PrintTo(const BadPeakCase& c, std::ostream* out) { *out << c.name; }

class BadPeakTest : public FeatureFinderTest, public ::testing::WithParamInterface<BadPeakCase> {};

// The bad peaks take one of two ways: negative heights are left out by AddScan and summed up in
// one message after the reading, while a height that is not finite makes the reader refuse the
// scan through Skip. Either way one entry is left in skipped.
TEST_P(BadPeakTest, LeavesOutWhatIsNoMeasurementAndSaysWhere) {
  const BadPeakCase& c = GetParam();
  SyntheticRunBuilder builder(Minute(), 5);
  ASSERT_TRUE(builder.Add({"caffeine", "C8H10N4O2", 30, 6, 1e6, 0, {{"[M+H]+", 1.0}}}));
  std::vector<spectra::Spectrum> scans = builder.Build().scans;
  auto& peaks = scans[static_cast<std::size_t>(c.scan)].peaks;
  peaks.insert(peaks.end(), c.added.begin(), c.added.end());
  const QString path = Write(scans);
  const auto run = FindFeatures(path, {});
  ASSERT_TRUE(run) << run.message().toStdString();
  ASSERT_EQ(run->skipped.size(), 1u);
  std::string expected = path.toStdString() + c.message;
  if (const auto at = expected.find("RUN"); at != std::string::npos) expected.replace(at, 3, path.toStdString());
  EXPECT_EQ(run->skipped[0].message.toStdString(), expected);
  EXPECT_EQ(run->scans.size(), c.scansKept);
  // The altered scans lie 2 to 4 s into the run, far from the peak at 30 s.
  EXPECT_EQ(At(*run, 195.087652).size(), 1u);
}

// The first two cases also check the wording for several peaks and for one.
INSTANTIATE_TEST_SUITE_P(
    Features, BadPeakTest,
    ::testing::Values(
        BadPeakCase{"NegativeHeights", 4, {{150.0, -7}, {160.0, -3}}, 121,
                    ": 2 peaks of zero, negative or non-finite m/z or intensity left out (first in RUN, spectrum 5 (\"scan=5\"))"},
        BadPeakCase{"OneNegativeHeight", 8, {{150.0, -7}}, 121,
                    ": 1 peak of zero, negative or non-finite m/z or intensity left out (first in RUN, spectrum 9 (\"scan=9\"))"},
        BadPeakCase{"HeightThatIsNoNumber", 6, {{170.0, std::nan("")}}, 120,
                    ", spectrum 7 (\"scan=7\"): the intensity nan at m/z 170 is not a finite number"},
        BadPeakCase{"InfiniteHeight", 6, {{170.0, HUGE_VAL}}, 120,
                    ", spectrum 7 (\"scan=7\"): the intensity inf at m/z 170 is not a finite number"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace velmora::features
