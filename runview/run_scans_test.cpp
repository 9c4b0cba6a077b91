/*
 * Checks the reading of a run's scans, the quick test for a run, and the chromatograms drawn from
 * the summaries. Most tests read small fixture files and compare the result with values written
 * out here, so a change of a fixture needs a change of these tables. The same run is read plain,
 * compressed and without kept scans, and must give equal summaries and peaks each way. The tests
 * for stopping and progress pass their own ScanReadWork to see what the reader reports.
 */
#include "chromatogram.h"
#include "run_scans.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace velmora::runview {
namespace {

// The directory is a string literal set by the build and joined to the file name at compile time.
const QString kShortRun = QStringLiteral(VELMORA_RUNVIEW_TESTDATA "/short_run.mzML");

// The fixture's four MS1 scans (an MS2 scan stands between the second and
// the third), with their peaks summed and their highest peak by hand.
struct ScanTruth {
  int spectrumIndex;
  double rt;
  double tic;
  double basePeak;
  double basePeakMz;
};
// The indexes skip 3, the place of the MS2 scan. The third row sums 3000, 1200 and 6000 to 10200,
// and its highest peak is 6000 at m/z 300.
const std::vector<ScanTruth> kShortRunScans = {
    {1, 10.0, 1500, 1000, 195.0877},
    {2, 12.0, 7100, 5000, 195.0877},
    {4, 14.0, 10200, 6000, 300.0},
    {5, 16.0, 800, 500, 195.0877},
};

// The bound is the input, and kept says whether the spectra are expected to stay in memory under
// it.
struct ReadCase {
  const char* name;
  QString path;
  qint64 keepScansUpTo;
  bool kept;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class RunScansReadTest : public ::testing::TestWithParam<ReadCase> {};

// Runs the same checks for each way of reading, so that keeping scans or not cannot change what a
// caller sees.
TEST_P(RunScansReadTest, SummarisesEveryTimedMs1Scan) {
  const ReadCase& c = GetParam();
  auto run = ReadRunScans(c.path, {}, c.keepScansUpTo);
  ASSERT_TRUE(run) << run.message().toStdString();
  EXPECT_EQ(run->polarity, spectra::Polarity::kPositive);
  // The MS2 scan is counted here and must not show up among the summaries.
  EXPECT_EQ(run->otherSpectra, 1);
  EXPECT_EQ(run->kept.empty(), !c.kept);
  // The sizes must agree before the loop, which indexes both lists by the same row.
  ASSERT_EQ(run->scans.size(), kShortRunScans.size());
  for (std::size_t i = 0; i < kShortRunScans.size(); ++i) {
    // Adds the row to failure messages inside the loop, which would otherwise show only the
    // differing values.
    SCOPED_TRACE("scan row " + std::to_string(i));
    const features::ScanSummary& scan = run->scans[i];
    EXPECT_EQ(scan.spectrumIndex, kShortRunScans[i].spectrumIndex);
    EXPECT_DOUBLE_EQ(scan.rt, kShortRunScans[i].rt);
    EXPECT_DOUBLE_EQ(scan.totalIntensity, kShortRunScans[i].tic);
    EXPECT_DOUBLE_EQ(scan.basePeakIntensity, kShortRunScans[i].basePeak);
    EXPECT_DOUBLE_EQ(scan.basePeakMz, kShortRunScans[i].basePeakMz);
  }
  // The third MS1 scan is the file's fourth spectrum, kept or read again.
  auto third = RunScan(*run, 2);
  ASSERT_TRUE(third) << third.message().toStdString();
  // Row 2 has to lead to spectrum 4; using the row itself as the index would fetch another
  // spectrum.
  EXPECT_EQ(third->index, 4);
  const std::vector<spectra::Peak> peaks = {{195.0877, 3000}, {217.0696, 1200}, {300.0, 6000}};
  EXPECT_EQ(third->peaks, peaks);
}

// A bound of 0 forces RunScan to go back to the file, while the default bound is far above what
// this small run needs.
INSTANTIATE_TEST_SUITE_P(
    Files, RunScansReadTest,
    ::testing::Values(ReadCase{"KeptInMemory", kShortRun, kKeepScansUpTo, true},
                      ReadCase{"ReadAgainByIndex", kShortRun, 0, false},
                      ReadCase{"Gzipped", QStringLiteral(VELMORA_RUNVIEW_TESTDATA "/short_run.mzML.gz"), kKeepScansUpTo,
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  QString path;
  FailureKind kind;
  const char* says;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class RunScansRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Checks the kind of the failure, a part of its wording and that it names the file.
TEST_P(RunScansRefusalTest, SaysWhyTheFileIsNoRun) {
  const RefusalCase& c = GetParam();
  auto run = ReadRunScans(c.path);
  ASSERT_FALSE(run);
  EXPECT_EQ(run.failure().kind, c.kind);
  EXPECT_TRUE(run.message().contains(QString::fromUtf8(c.says))) << run.message().toStdString();
  EXPECT_TRUE(run.message().contains(c.path)) << run.message().toStdString();
}

// The file of product-ion scans reads without an error and is refused for its count: 0 scans, with
// the plural "scans" that the message uses for any number but 1. The missing file has to give an
// input/output failure and not one about its content.
INSTANTIATE_TEST_SUITE_P(
    Files, RunScansRefusalTest,
    ::testing::Values(
        RefusalCase{"OnlyProductIonScans", QStringLiteral(VELMORA_SPECTRA_TESTDATA "/run.mzML"), FailureKind::kInvalidInput,
                    "holds 0 MS1 scans with a retention time"},
        RefusalCase{"SeparateSpectra", QStringLiteral(VELMORA_SPECTRA_TESTDATA "/run.mgf"), FailureKind::kInvalidInput,
                    "not a run"},
        RefusalCase{"CutShort", QStringLiteral(VELMORA_SPECTRA_TESTDATA "/truncated.mzML"), FailureKind::kInvalidInput,
                    ""},
        RefusalCase{"Missing", QStringLiteral(VELMORA_RUNVIEW_TESTDATA "/no_such_run.mzML"), FailureKind::kInputOutput,
                    ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Measures the run first and then sets the bound from that sum, so the test holds on platforms
// where the structs differ in size.
TEST(RunScansTest, ARunPastTheBoundKeepsNoScanButEverySummary) {
  // The memory of the whole run, kept: a bound of exactly that keeps it, one
  // byte less keeps none of it (not the first scans), compressed or not.
  for (const QString& path : {kShortRun, QStringLiteral(VELMORA_RUNVIEW_TESTDATA "/short_run.mzML.gz")}) {
    SCOPED_TRACE(path.toStdString());
    auto whole = ReadRunScans(path);
    ASSERT_TRUE(whole) << whole.message().toStdString();
    ASSERT_EQ(whole->kept.size(), kShortRunScans.size());
    qint64 bytes = 0;
    // Adds up the same KeptScanBytes that the reader compares with its bound.
    for (const spectra::Spectrum& scan : whole->kept) bytes += KeptScanBytes(scan);
    // The peaks at least: three in each of the four scans.
    EXPECT_GE(bytes, static_cast<qint64>(12 * sizeof(spectra::Peak)));
    EXPECT_EQ(ReadRunScans(path, {}, bytes)->kept.size(), kShortRunScans.size());
    // One byte less is exceeded only by the last scan, when the earlier ones are already stored;
    // they have to be dropped as well.
    auto summaries = ReadRunScans(path, {}, bytes - 1);
    ASSERT_TRUE(summaries);
    EXPECT_TRUE(summaries->kept.empty());
    ASSERT_EQ(summaries->scans.size(), kShortRunScans.size());
    auto third = RunScan(*summaries, 2);
    ASSERT_TRUE(third) << third.message().toStdString();
    // The scan read again from the file must have the same peaks as the one kept in memory.
    EXPECT_EQ(third->peaks, whole->kept[2].peaks);
  }
}

// The flag is set before the reading begins, so the progress function must not be called even
// once.
TEST(RunScansTest, AStopBeforeTheFirstScanReadsNone) {
  std::atomic<bool> stop{true};
  int reported = 0;
  ScanReadWork work;
  work.stop = &stop;
  work.progress = [&](int) { ++reported; };
  auto run = ReadRunScans(kShortRun, work);
  ASSERT_FALSE(run);
  EXPECT_EQ(run.failure().kind, FailureKind::kRefused);
  EXPECT_EQ(reported, 0);
}

// Progress is called once for each timed MS1 scan with the count so far. The MS2 scan adds no
// call, so four scans give 1 to 4 without a repeat.
TEST(RunScansTest, ProgressCountsTheScansRead) {
  std::vector<int> counts;
  ScanReadWork work;
  work.progress = [&](int scans) { counts.push_back(scans); };
  ASSERT_TRUE(ReadRunScans(kShortRun, work));
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4}));
}

struct RunCheckCase {
  const char* name;
  QString path;
  bool run;
};

void PrintTo(const RunCheckCase& c, std::ostream* out) { *out << c.name; }

class RunCheckTest : public ::testing::TestWithParam<RunCheckCase> {};

// Reads through IsChromatographicRun alone, which answers with a plain bool; a file that cannot be
// opened is a false, not an error.
TEST_P(RunCheckTest, OnlyMzMlOrMzXmlWithTwoTimedMs1Scans) {
  EXPECT_EQ(IsChromatographicRun(GetParam().path), GetParam().run);
}

// The product-ion files have the right format but lack the scans, while the MGF file and the peak
// list fail on the format. Together they cover both conditions of the check.
INSTANTIATE_TEST_SUITE_P(
    Files, RunCheckTest,
    ::testing::Values(RunCheckCase{"Run", kShortRun, true},
                      RunCheckCase{"GzippedRun", QStringLiteral(VELMORA_RUNVIEW_TESTDATA "/short_run.mzML.gz"), true},
                      RunCheckCase{"ProductIonScans", QStringLiteral(VELMORA_SPECTRA_TESTDATA "/run.mzML"), false},
                      RunCheckCase{"ProductIonScansMzXml", QStringLiteral(VELMORA_SPECTRA_TESTDATA "/run.mzXML"), false},
                      RunCheckCase{"Mgf", QStringLiteral(VELMORA_SPECTRA_TESTDATA "/run.mgf"), false},
                      RunCheckCase{"PeakList", QStringLiteral(VELMORA_SPECTRA_TESTDATA "/peaks_tab.txt"), false},
                      RunCheckCase{"Missing", QStringLiteral(VELMORA_RUNVIEW_TESTDATA "/no_such_run.mzML"), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The points repeat the times, sums and highest peaks of the table of scans above, one point a
// scan and in the same order.
TEST(ChromatogramTest, TotalIonAndBasePeakTracesFollowTheScans) {
  auto run = ReadRunScans(kShortRun);
  ASSERT_TRUE(run) << run.message().toStdString();
  EXPECT_EQ(Chromatogram(run->scans, ChromatogramKind::kTotalIon),
            (std::vector<ChromatogramPoint>{{10, 1500}, {12, 7100}, {14, 10200}, {16, 800}}));
  EXPECT_EQ(Chromatogram(run->scans, ChromatogramKind::kBasePeak),
            (std::vector<ChromatogramPoint>{{10, 1000}, {12, 5000}, {14, 6000}, {16, 500}}));
}

// The scans lie at 10, 12, 14 and 16 s. A click at 11 is equally far from the first two and goes
// to the earlier one, 11.1 goes to the second, and 15.2 is nearer to 16 than to 14. Times before
// the first or after the last scan pick that end, and an empty list gives -1.
TEST(ChromatogramTest, AClickPicksTheScanNearestInTime) {
  std::vector<features::ScanSummary> scans(4);
  for (int i = 0; i < 4; ++i) scans[static_cast<std::size_t>(i)].rt = 10 + 2 * i;
  const struct {
    double rt;
    int row;
  } cases[] = {{0, 0}, {10, 0}, {10.9, 0}, {11, 0}, {11.1, 1}, {15.2, 3}, {99, 3}};
  for (const auto& c : cases) EXPECT_EQ(NearestScan(scans, c.rt), c.row) << "at " << c.rt << " s";
  EXPECT_EQ(NearestScan({}, 12), -1);
}

}  // namespace
}  // namespace velmora::runview
