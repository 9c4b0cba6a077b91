// velmora-cli features on the fixtures of the spectrum readers and on a
// synthetic run of caffeine.

#include "cli_run_test_support.h"
#include "synthetic_runs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora::cli::testing {
namespace {

// The folder is set by the build. The cases run in it, so files are named without a path in the
// arguments and in the expected messages alike.
const QString kFixtures = QStringLiteral(VELMORA_SPECTRA_TESTDATA);
// The whole first line with its line end, compared as bytes: a renamed, moved or added column
// fails here, and so does another separator.
const QByteArray kHeader =
    "feature\tmz\trt\trt_start\trt_end\tintensity\tarea\tfwhm\tscans\tsnr\tcharge\tisotopes\tgroup\tion\tneutral_mass\n";

// A single scan makes no elution peak, yet that is an answer and no failure: the output is exactly
// the header, with status 0 and no message.
TEST(FeaturesCommand, ARunOfOneFullScanHasNoFeature) {
  const CliRun run = RunCli({"features", "run.mgf"}, {}, kFixtures);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  EXPECT_EQ(run.standardOutput, kHeader);
  EXPECT_TRUE(run.standardError.isEmpty()) << run.standardError.toStdString();
}

// One refused command line; message is the text without the program and command names, which
// ErrorLines puts in front.
struct RefusedCase {
  const char* name;
  QStringList arguments;  // after "features", run in the fixture folder
  const char* message;
};
// GoogleTest finds this overload by the type's namespace and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const RefusedCase& row, std::ostream* out) { *out << row.name; }

class FeaturesRefusalTest : public ::testing::TestWithParam<RefusedCase> {};

// Status 2 with nothing on standard output sets a refusal apart from a partial run, which ends
// with 1 and still prints its features.
TEST_P(FeaturesRefusalTest, SaysWhatAndWhere) {
  const RefusedCase& row = GetParam();
  const CliRun run = RunCli(QStringList{"features"} + row.arguments, {}, kFixtures);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(run.standardOutput.isEmpty());
  EXPECT_EQ(run.standardError, ErrorLines("features", {row.message}));
}

// The first case fails on the settings, before the file matters; the other two fail on the run
// itself, whose message counts the spectra passed over. The last one combines polarity and window,
// and the message must name both. The names become part of the test names, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeaturesRefusalTest,
    ::testing::Values(
        RefusedCase{"ToleranceWithoutUnit",
                    {"run.mgf", "--tolerance", "10"},
                    "--tolerance: The tolerance \"10\" cannot be used: the unit is missing (ppm, Da or mDa)."},
        RefusedCase{"NoFullScans", {"library.msp"}, "library.msp: has no MS1 scan with a retention time (2 spectra skipped)"},
        RefusedCase{"NoScanOfTheMode",
                    {"run.mzML", "--mode", "negative", "--rt", "300-320"},
                    "run.mzML: has no MS1 scan of negative polarity within the --rt window with a retention time "
                    "(3 spectra skipped)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each test gets a fixture object of its own, so each writes its run into a new folder, which is
// removed with the object.
class FeaturesRunTest : public ::testing::Test {
 protected:
  // A fatal failure in here keeps the test body from running, so no test goes on with a run that
  // was not written.
  void SetUp() override {
    features::RunShape shape;
    // The run ends at 60 s and the compound elutes at 30 s, which leaves room for the whole peak
    // on both sides.
    shape.rtEnd = 60;
    shape.noisePeaks = 30;
    features::SyntheticRunBuilder builder(shape, 2);
    ASSERT_TRUE(builder.Add({"caffeine", "C8H10N4O2", 30, 6, 1e6, 0, {{"[M+H]+", 1.0}}}));
    ASSERT_TRUE(features::WriteMzMl(folder_.filePath("run.mzML"), builder.Build().scans));
  }
  QTemporaryDir folder_;
};

// With --result the table goes to the file alone: standard output must stay empty, and the file
// must begin with the same header bytes.
TEST_F(FeaturesRunTest, WritesTheResultFileWithTheFeatureOfEachIon) {
  const CliRun run = RunCli({"features", "run.mzML", "--result", "features.tsv"}, {}, folder_.path());
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  EXPECT_TRUE(run.standardOutput.isEmpty());
  const QByteArray written = FileBytes(folder_.filePath("features.tsv"));
  ASSERT_TRUE(written.startsWith(kHeader)) << written.toStdString();
  // Caffeine's [M+H]+, 195.087652, within a ppm, at 30 s.
  bool found = false;
  // The split leaves an empty piece after the last line end, which has one cell; the size check
  // drops it before cells[1] is read. The header has 15 cells too, but "mz" reads as 0 and misses
  // the mass. A ppm of 195.087652 is about 0.000195, hence the bound of 2e-4.
  for (const QByteArray& line : written.split('\n')) {
    const QList<QByteArray> cells = line.split('\t');
    if (cells.size() == 15 && std::abs(cells[1].toDouble() - 195.087652) < 2e-4) {
      found = true;
      EXPECT_NEAR(cells[2].toDouble(), 30, 0.5);
    }
  }
  EXPECT_TRUE(found) << written.toStdString();
}

// A minimum of 0 scans is refused while the settings are read, before the command opens any result
// file. The run is given by its full path, so the case does not depend on the folder the helper
// runs in.
TEST_F(FeaturesRunTest, ARefusedRunLeavesTheResultFile) {
  const QString run = folder_.filePath("run.mzML");
  ExpectRefusalLeavesResultFile(
      [&run](const QString& result) { return QStringList{"features", run, "--min-scans", "0", "--result", result}; },
      "--min-scans: \"0\" is not a whole number from 1 to 100000");
}

// One kind of input and output for the comparison of job counts; profile goes into the shape of
// the synthetic run, options onto the command line.
struct FeatureJobsCase {
  const char* name;
  bool profile;
  QStringList options;
};
void PrintTo(const FeatureJobsCase& c, std::ostream* out) { *out << c.name; }

class FeatureJobsTest : public ::testing::TestWithParam<FeatureJobsCase> {};

// Two minutes of twelve compounds, one scan without a retention time.
TEST_P(FeatureJobsTest, FourJobsGiveTheBytesOfOne) {
  QTemporaryDir folder;
  features::RunShape shape;
  shape.rtEnd = 120;
  shape.noisePeaks = 40;
  shape.profile = GetParam().profile;
  features::SyntheticRunBuilder builder(shape, 3);
  for (std::size_t i = 0; i < 12; ++i) ASSERT_TRUE(builder.Add(builder.Draw(features::RunCompounds()[i], 3, 10, 5e4, 5e6)));
  std::vector<spectra::Spectrum> scans = builder.Build().scans;
  // Index 40 is the 41st scan, and messages count from 1, so the text expected below names
  // spectrum 41. The lost time also brings the skipped-scan messages into the comparison.
  scans[40].retentionTime.reset();
  ASSERT_TRUE(features::WriteMzMl(folder.filePath("run.mzML"), scans));
  const QStringList arguments = QStringList{"features", "run.mzML"} + GetParam().options;
  const CliRun one = RunCli(arguments + QStringList{"--jobs", "1"}, {}, folder.path());
  const CliRun four = RunCli(arguments + QStringList{"--jobs", "4"}, {}, folder.path());
  // The left-out scan makes the run partial, so 1 is the right status here and not a failure.
  EXPECT_EQ(one.exitStatus, 1);
  EXPECT_TRUE(one.standardError.contains("run.mzML, spectrum 41 (\"scan=41\"): has no retention time"))
      << one.standardError.toStdString();
  // Without this floor two outputs that are equally empty would pass the comparisons below.
  EXPECT_GT(one.standardOutput.count('\n'), 20);
  EXPECT_EQ(four.exitStatus, one.exitStatus);
  // The comparison is made inside EXPECT_TRUE, so a difference does not print both outputs in
  // full.
  EXPECT_TRUE(four.standardOutput == one.standardOutput);
  EXPECT_TRUE(four.standardError == one.standardError);
}

// Between them the two cases take centroid and profile scans, and the row by row TSV as well as
// the single JSON document.
INSTANTIATE_TEST_SUITE_P(Runs, FeatureJobsTest,
                         ::testing::Values(FeatureJobsCase{"centroid_tsv", false, {}},
                                           FeatureJobsCase{"profile_json", true, {"--format", "json"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::cli::testing
