// velmora-cli spectrum against what Paste MS must show for the fixtures,
// worked out from their data points.

#include "cli_run_test_support.h"

#include <gtest/gtest.h>

namespace velmora::cli::testing {
namespace {

struct SpectrumCase {
  const char* name;
  const char* file;
  bool fromStandardInput;
  const char* mri;  // null: left to the default
  const char* mrii;
  const char* printed;  // both lines, as printed
};

void PrintTo(const SpectrumCase& row, std::ostream* out) { *out << row.name; }

QStringList Arguments(const SpectrumCase& row) {
  QStringList arguments{"spectrum"};
  if (!row.fromStandardInput) arguments << TestDataPath(row.file);
  if (row.mri) arguments << "--mri" << row.mri;
  if (row.mrii) arguments << "--mrii" << row.mrii;
  return arguments;
}

CliRun RunSpectrum(const SpectrumCase& row) {
  return RunCli(Arguments(row), row.fromStandardInput ? FileBytes(TestDataPath(row.file)) : QByteArray());
}

class SpectrumCommandTest : public ::testing::TestWithParam<SpectrumCase> {};

TEST_P(SpectrumCommandTest, PrintsTheMassesAndTheSelectedEntry) {
  const SpectrumCase& row = GetParam();
  const CliRun run = RunSpectrum(row);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  EXPECT_EQ(run.standardOutput, QByteArray(row.printed));
  EXPECT_TRUE(run.standardError.isEmpty()) << run.standardError.toStdString();
}

// The worked spectrum: 100.2, 101.1, 150.4, 151.3 and 152.5 at 5, 2, 100, 20
// and 0.5 percent of the base peak. Above 1 percent four remain; 151 is an
// isotope of 150 (20 <= 30 percent of it), 101 is not one of 100 (2 is 40
// percent of 5). The adducts spectrum drops 302 as the isotope of 301.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpectrumCommandTest,
    ::testing::Values(
        SpectrumCase{"Worked", "worked_spectrum.txt", false, nullptr, nullptr, "150 101 100\n150\n"},
        SpectrumCase{"WorkedFromStandardInput", "worked_spectrum.txt", true, nullptr, nullptr, "150 101 100\n150\n"},
        SpectrumCase{"LineFeedsAndOtherLetterCase", "worked_spectrum_lf.txt", false, nullptr, nullptr,
                     "150 101 100\n150\n"},
        SpectrumCase{"NoIsotopeRule", "worked_spectrum.txt", false, nullptr, "0", "151 150 101 100\n150\n"},
        SpectrumCase{"HigherMinimalIntensity", "worked_spectrum.txt", false, "10", nullptr, "150\n150\n"},
        SpectrumCase{"KeepsEveryPeak", "worked_spectrum.txt", false, "-1", "1000", "150 100\n150\n"},
        SpectrumCase{"Adducts", "adducts_spectrum.txt", false, nullptr, nullptr, "601 339 323 318 301 283\n301\n"},
        SpectrumCase{"AdductsFromStandardInput", "adducts_spectrum.txt", true, nullptr, nullptr,
                     "601 339 323 318 301 283\n301\n"},
        // The base peak at 150.6 rounds to 151, which no floored mass equals.
        SpectrumCase{"NothingSelected", "no_selection_spectrum.txt", false, nullptr, nullptr, "170 150 120\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpectrumCommandExampleTest, WorkedSpectrumAsPasteMsShowsIt) {
  const CliRun run = RunCli({"spectrum", TestDataPath("worked_spectrum.txt")});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, QByteArray("150 101 100\n150\n"));
}

TEST(SpectrumCommandExampleTest, NoSelectionGivesAnEmptySecondLine) {
  const CliRun run = RunCli({"spectrum", TestDataPath("no_selection_spectrum.txt")});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_TRUE(run.standardOutput.endsWith(QByteArray("\n\n"))) << run.standardOutput.toStdString();
}

struct RefusedSpectrumCase {
  const char* name;
  const char* file;
  bool fromStandardInput;
  const char* mri;      // null: left to the default
  std::string message;  // %1: the file
};

void PrintTo(const RefusedSpectrumCase& row, std::ostream* out) { *out << row.name; }

class SpectrumRefusalTest : public ::testing::TestWithParam<RefusedSpectrumCase> {};

TEST_P(SpectrumRefusalTest, GivesTheMessageAndPrintsNothing) {
  const RefusedSpectrumCase& row = GetParam();
  const QString path = TestDataPath(row.file);
  QStringList arguments{"spectrum"};
  if (!row.fromStandardInput) arguments << path;
  if (row.mri) arguments << "--mri" << row.mri;
  const CliRun run = RunCli(arguments, row.fromStandardInput ? FileBytes(path) : QByteArray());
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(run.standardOutput.isEmpty()) << run.standardOutput.toStdString();
  EXPECT_EQ(run.standardError,
            ErrorLines("spectrum", {QString::fromStdString(row.message).replace(QStringLiteral("%1"), path)}));
}

using namespace std::string_literals;

// The clipboard's two messages in the words for a file or standard input.
constexpr const char* kEmpty =
    ": The text is empty, so it holds no MS data; a spectrum text begins with \"SPECTRUM\".";
constexpr const char* kNotASpectrum =
    ": The text does not begin with \"SPECTRUM\" (in capitals), so it holds no MS data that can be read. Its first "
    "line is ";

INSTANTIATE_TEST_SUITE_P(
    Cases, SpectrumRefusalTest,
    ::testing::Values(
        RefusedSpectrumCase{"EmptyFile", "empty.txt", false, nullptr, "%1"s + kEmpty},
        RefusedSpectrumCase{"EmptyStandardInput", "empty.txt", true, nullptr, "standard input"s + kEmpty},
        RefusedSpectrumCase{"SignatureInOtherLetterCase", "wrong_case_spectrum.txt", false, nullptr,
                            "%1"s + kNotASpectrum + "\"Spectrum\"."},
        RefusedSpectrumCase{"NotASpectrum", "worked_positive.txt", true, nullptr,
                            "standard input"s + kNotASpectrum + "\"Na\t1\t0\t1\t23\"."},
        RefusedSpectrumCase{"NoPointCount", "no_count_spectrum.txt", false, nullptr,
                            "%1: The MS data has no \"Data points:\" to give its number of points."},
        RefusedSpectrumCase{"FewerLinesThanPoints", "short_spectrum.txt", false, nullptr,
                            "%1: The MS data announces 3 data points after \"Data points:\", but only 1 lines ended "
                            "by a line feed follow the \"Mass\" line."},
        RefusedSpectrumCase{"MissingFile", "no_such_spectrum.txt", false, nullptr,
                            "Cannot read the file %1: No such file or directory"},
        RefusedSpectrumCase{"MinimalIntensityNotANumber", "worked_spectrum.txt", false, "one",
                            "--mri: \"one\" is not a number that can be used here. It must be a whole number from "
                            "-32768 to 32767."}),
    [](const auto& info) { return std::string(info.param.name); });

// The clipboard's messages are for the clipboard: a file or standard input
// is named, with what is wrong with it.
TEST(SpectrumRefusalMessageTest, PasteMsMessagesNameTheSource) {
  const CliRun empty = RunCli({"spectrum", TestDataPath("empty.txt")});
  EXPECT_EQ(empty.standardError, PrintedLines({"velmora-cli: spectrum: " + TestDataPath("empty.txt") +
                                               ": The text is empty, so it holds no MS data; a spectrum text "
                                               "begins with \"SPECTRUM\"."}));
  const CliRun other = RunCli({"spectrum", TestDataPath("wrong_case_spectrum.txt")});
  EXPECT_TRUE(other.standardError.startsWith(("velmora-cli: spectrum: " + TestDataPath("wrong_case_spectrum.txt") +
                                              ": The text does not begin with \"SPECTRUM\" (in capitals)")
                                                 .toUtf8()))
      << other.standardError.toStdString();
  const CliRun piped = RunCli({"spectrum"}, "Spectrum notes\r\nline 2\r\n");
  EXPECT_EQ(piped.standardError,
            PrintedLines({"velmora-cli: spectrum: standard input: The text does not begin with \"SPECTRUM\" (in "
                          "capitals), so it holds no MS data that can be read. Its first line is \"Spectrum "
                          "notes\"."}));
}

// The caffeine spectrum in every format: 83.0604 is 1.2 % of the base peak
// and rounds to 1, not above the default 1, so 195, 138 and 110 are listed
// and the base peak 138 is the parent.
struct SpectrumFileCase {
  const char* name;
  QStringList arguments;  // after "spectrum", run in the folder of the fixtures
  const char* standardInput;  // a fixture given on standard input, or null
};
void PrintTo(const SpectrumFileCase& row, std::ostream* out) { *out << row.name; }

class SpectrumFileTest : public ::testing::TestWithParam<SpectrumFileCase> {};

TEST_P(SpectrumFileTest, PasteMsOnTheCaffeineSpectrum) {
  const QString fixtures = QStringLiteral(VELMORA_SPECTRA_TESTDATA);
  const SpectrumFileCase& row = GetParam();
  const CliRun run = RunCli(QStringList{"spectrum"} + row.arguments,
                            row.standardInput ? FileBytes(fixtures + "/" + row.standardInput) : QByteArray(), fixtures);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  EXPECT_EQ(run.standardOutput, QByteArray("195 138 110\n138\n"));
  EXPECT_TRUE(run.standardError.isEmpty()) << run.standardError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SpectrumFileTest,
    ::testing::Values(SpectrumFileCase{"MgfByIndex", {"run.mgf", "--spectrum", "2"}, nullptr},
                      SpectrumFileCase{"MspByTitleFromStandardInput", {"--spectrum", "caffeine"}, "library.msp"},
                      SpectrumFileCase{"GzippedMzMlByTitle", {"run.mzML.gz", "--spectrum", "caffeine [M+H]+"}, nullptr},
                      SpectrumFileCase{"MzXmlFromStandardInput", {"-", "--spectrum", "2"}, "run.mzXML"},
                      SpectrumFileCase{"MassBankRecordAlone", {"caffeine_massbank.txt"}, nullptr},
                      SpectrumFileCase{"PeakListAlone", {"peaks_comma.csv"}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpectrumFileTest, SeveralSpectraWantOnePicked) {
  const CliRun several = RunCli({"spectrum", "run.mgf"}, {}, QStringLiteral(VELMORA_SPECTRA_TESTDATA));
  EXPECT_EQ(several.exitStatus, 2);
  EXPECT_TRUE(several.standardOutput.isEmpty());
  EXPECT_EQ(several.standardError,
            ErrorLines("spectrum", {"run.mgf: holds several spectra; --spectrum INDEX|TITLE picks one"}));
  const CliRun text = RunCli({"spectrum", TestDataPath("worked_spectrum.txt"), "--spectrum", "2"});
  EXPECT_EQ(text.exitStatus, 2);
  EXPECT_EQ(text.standardError,
            ErrorLines("spectrum", {TestDataPath("worked_spectrum.txt") +
                                    ": has no spectrum 2; a spectrum text holds one spectrum"}));
}

}  // namespace
}  // namespace velmora::cli::testing
