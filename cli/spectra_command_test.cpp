// velmora-cli spectra on the fixtures of the spectrum readers, whose fields
// and peaks are written in them.

#include "cli_run_test_support.h"

#include <gtest/gtest.h>

namespace velmora::cli::testing {
namespace {

const QString kFixtures = QStringLiteral(VELMORA_SPECTRA_TESTDATA);

struct SpectraCase {
  const char* name;
  QStringList arguments;  // after "spectra", run in the fixture folder
  const char* standardInput;  // null: none
  const char* printed;
};
void PrintTo(const SpectraCase& row, std::ostream* out) { *out << row.name; }

class SpectraCommandTest : public ::testing::TestWithParam<SpectraCase> {};

TEST_P(SpectraCommandTest, PrintsTheTable) {
  const SpectraCase& row = GetParam();
  const CliRun run = RunCli(QStringList{"spectra"} + row.arguments, row.standardInput ? QByteArray(row.standardInput) : QByteArray(), kFixtures);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  EXPECT_EQ(run.standardOutput.toStdString(), std::string(row.printed));
  EXPECT_TRUE(run.standardError.isEmpty()) << run.standardError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpectraCommandTest,
    ::testing::Values(
        SpectraCase{"MgfRows",
                    {"run.mgf"},
                    nullptr,
                    "file\tindex\ttitle\tms_level\tretention_time\tprecursor_mz\tprecursor_charge\tpolarity\tpeaks\n"
                    "run.mgf\t1\tScan 1020 MS1\t1\t311.9\t\t\t\t3\n"
                    "run.mgf\t2\tcaffeine [M+H]+\t2\t312.4\t195.0877\t1\tpositive\t4\n"
                    "run.mgf\t3\tibuprofen [M-H]-\t2\t845.2\t205.1234\t-1\tnegative\t3\n"},
        SpectraCase{"PeaksByTitleAsCsv",
                    {"library.msp", "--spectrum", "caffeine", "--peaks", "--format", "csv"},
                    nullptr,
                    "file,index,title,mz,intensity\n"
                    "library.msp,1,caffeine,83.0604,1200\n"
                    "library.msp,1,caffeine,110.0713,5400\n"
                    "library.msp,1,caffeine,138.0662,1e+05\n"
                    "library.msp,1,caffeine,195.0877,45000\n"},
        // A run of 32-bit arrays: each value in the digits its float needs.
        SpectraCase{"Float32RunPeaksInTheirOwnDigits",
                    {"run_float32.mzML", "--spectrum", "2", "--peaks"},
                    nullptr,
                    "file\tindex\ttitle\tmz\tintensity\n"
                    "run_float32.mzML\t2\tcaffeine [M+H]+\t83.0604\t1200\n"
                    "run_float32.mzML\t2\tcaffeine [M+H]+\t110.0713\t5400\n"
                    "run_float32.mzML\t2\tcaffeine [M+H]+\t138.0662\t1e+05\n"
                    "run_float32.mzML\t2\tcaffeine [M+H]+\t195.0877\t45000\n"},
        // 5.207 min is 312.42 s; 100000 is written 1e+05, the shorter of the two forms.
        SpectraCase{"JsonWithNullsAndShortestNumbers",
                    {"caffeine_massbank.txt", "peaks_tab.txt", "--format", "json"},
                    nullptr,
                    "[\n"
                    "  {\"file\": \"caffeine_massbank.txt\", \"index\": 1, \"title\": \"MSBNK-Velmora-VM000001\", "
                    "\"ms_level\": 2, \"retention_time\": 312.42, \"precursor_mz\": 195.0877, "
                    "\"precursor_charge\": 1, \"polarity\": \"positive\", \"peaks\": 4},\n"
                    "  {\"file\": \"peaks_tab.txt\", \"index\": 1, \"title\": \"\", \"ms_level\": null, "
                    "\"retention_time\": null, \"precursor_mz\": null, \"precursor_charge\": null, \"polarity\": null, "
                    "\"peaks\": 4}\n"
                    "]\n"},
        // 5.2 min is 312 s: the scan at 311.9 s falls outside.
        SpectraCase{"RetentionWindowInMinutesOfARun",
                    {"run.mzML", "--rt", "5.2min-5.3min"},
                    nullptr,
                    "file\tindex\ttitle\tms_level\tretention_time\tprecursor_mz\tprecursor_charge\tpolarity\tpeaks\n"
                    "run.mzML\t2\tcaffeine [M+H]+\t2\t312.4\t195.0877\t1\tpositive\t4\n"},
        // 1200 is 1.2 % of the base peak and goes; of the other three the two strongest stay.
        SpectraCase{"ThresholdThenTop",
                    {"run.mzXML.gz", "--spectrum", "2", "--peaks", "--min-intensity", "5", "--top", "2"},
                    nullptr,
                    "file\tindex\ttitle\tmz\tintensity\n"
                    "run.mzXML.gz\t2\tscan=2\t138.0662\t1e+05\n"
                    "run.mzXML.gz\t2\tscan=2\t195.0877\t45000\n"},
        SpectraCase{"StandardInputPeakList",
                    {"-", "--peaks"},
                    "m/z;intensity\n500.25;10\n100.5;20\n",
                    "file\tindex\ttitle\tmz\tintensity\n"
                    "-\t1\t\t100.5\t20\n"
                    "-\t1\t\t500.25\t10\n"},
        // The data points of a spectrum text of Paste MS, in m/z order.
        SpectraCase{"SpectrumTextOfPasteMs",
                    {"-", "--peaks"},
                    "SPECTRUM - MS\r\nData points: 2\r\nMass\tIntensity\r\n300.5\t10\r\n100.25\t20\r\n",
                    "file\tindex\ttitle\tmz\tintensity\n"
                    "-\t1\t\t100.25\t20\n"
                    "-\t1\t\t300.5\t10\n"},
        SpectraCase{"TheSameIndexOfTwoFiles",
                    {"run.mgf", "run_no_start_time.mzXML", "--spectrum", "2"},
                    nullptr,
                    "file\tindex\ttitle\tms_level\tretention_time\tprecursor_mz\tprecursor_charge\tpolarity\tpeaks\n"
                    "run.mgf\t2\tcaffeine [M+H]+\t2\t312.4\t195.0877\t1\tpositive\t4\n"
                    "run_no_start_time.mzXML\t2\tscan=2\t2\t\t195.0877\t1\tpositive\t4\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpectraCommandTest, ABadSpectrumIsSkippedNamedAndCounted) {
  const CliRun run = RunCli({"spectra", "-"}, "BEGIN IONS\nTITLE=a\n100 1\nEND IONS\nBEGIN IONS\nTITLE=b\n100 x\nEND IONS\n");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.standardOutput.toStdString(),
            "file\tindex\ttitle\tms_level\tretention_time\tprecursor_mz\tprecursor_charge\tpolarity\tpeaks\n"
            "-\t1\ta\t1\t\t\t\t\t1\n");
  EXPECT_EQ(run.standardError, ErrorLines("spectra", {"standard input, spectrum 2 (\"b\"), line 7: intensity \"x\" is not a number",
                                                      "1 spectrum skipped, 1 spectrum read"}));
}

// A run piped in reads as the run in its file: the same spectra, peaks and
// fields, the file named "-".
class SpectraStandardInputTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SpectraStandardInputTest, ReadsAsTheFile) {
  const QString file = QString::fromLatin1(GetParam());
  const CliRun fromFile = RunCli({"spectra", file, "--peaks"}, {}, kFixtures);
  const CliRun piped = RunCli({"spectra", "-", "--peaks"}, FileBytes(kFixtures + u'/' + file), kFixtures);
  ASSERT_EQ(fromFile.exitStatus, 0) << fromFile.standardError.toStdString();
  EXPECT_EQ(piped.exitStatus, 0) << piped.standardError.toStdString();
  QByteArray expected = fromFile.standardOutput;
  expected.replace("\n" + file.toUtf8() + '\t', "\n-\t");
  EXPECT_EQ(piped.standardOutput.toStdString(), expected.toStdString());
  EXPECT_TRUE(piped.standardError.isEmpty()) << piped.standardError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Runs, SpectraStandardInputTest,
                         ::testing::Values("run.mzML", "run.mzML.gz", "run.mzXML", "run_numpress.mzML", "run.mgf.gz"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

struct RefusalCase {
  const char* name;
  QStringList arguments;
  const char* standardInput;
  QStringList messages;
};
void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.name; }

class SpectraRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SpectraRefusalTest, SaysWhyAndPrintsNothing) {
  const RefusalCase& row = GetParam();
  const CliRun run = RunCli(QStringList{"spectra"} + row.arguments, row.standardInput ? QByteArray(row.standardInput) : QByteArray(), kFixtures);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(run.standardOutput.isEmpty()) << run.standardOutput.toStdString();
  EXPECT_EQ(run.standardError.toStdString(), ErrorLines("spectra", row.messages).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpectraRefusalTest,
    ::testing::Values(
        RefusalCase{"NotASpectrumFile",
                    {"-"},
                    "Dear colleague,\n",
                    {"standard input: is not a spectrum file (no MGF, MSP, MassBank, mzML, mzXML or peak list)",
                     "no spectrum could be read"}},
        RefusalCase{"NoSuchSpectrum", {"run.mgf", "--spectrum", "9"}, nullptr, {"run.mgf: has no spectrum 9", "no spectrum could be read"}},
        RefusalCase{"TruncatedRun",
                    {"truncated.mzML"},
                    nullptr,
                    {"truncated.mzML: cannot be read as mzML (the file is cut short or damaged): its XML is not "
                     "well-formed (Premature end of document, read up to line 120)",
                     "no spectrum could be read"}},
        RefusalCase{"WindowBackwards", {"run.mgf", "--rt", "400-300"}, nullptr,
                    {"--rt: \"400-300\" is not FROM-TO in seconds (or 5.2min-5.6min), FROM not after TO"}},
        RefusalCase{"TopZero", {"run.mgf", "--top", "0"}, nullptr, {"--top: \"0\" is not a whole number of 1 or more"}},
        RefusalCase{"PercentAbove100", {"run.mgf", "--min-intensity", "101"}, nullptr,
                    {"--min-intensity: \"101\" is not a percentage from 0 to 100"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Gzipped files whose spectra pass what one spectrum may unpack to or keep:
// those are named with the limit, the others listed, and the status is 1.
struct LimitCase {
  const char* name;
  const char* file;
  bool standardInput;  // piped in rather than named
  const char* printed;
  QStringList messages;
};
void PrintTo(const LimitCase& row, std::ostream* out) { *out << row.name; }

class SpectraLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SpectraLimitTest, NamesTheSpectraPastALimitAndListsTheOthers) {
  const LimitCase& row = GetParam();
  const QString file = QString::fromLatin1(row.file);
  const CliRun run = row.standardInput ? RunCli({"spectra", "-"}, FileBytes(kFixtures + u'/' + file), kFixtures)
                                       : RunCli({"spectra", file}, {}, kFixtures);
  EXPECT_EQ(run.exitStatus, 1) << run.standardError.toStdString();
  EXPECT_EQ(run.standardOutput.toStdString(),
            "file\tindex\ttitle\tms_level\tretention_time\tprecursor_mz\tprecursor_charge\tpolarity\tpeaks\n" +
                std::string(row.printed));
  EXPECT_EQ(run.standardError.toStdString(), ErrorLines("spectra", row.messages).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpectraLimitTest,
    ::testing::Values(
        LimitCase{"MgfEntryOfTooManyKeys", "keys_past_limit.mgf.gz", false,
                  "keys_past_limit.mgf.gz\t2\tsecond\t2\t\t195.0877\t\t\t1\n",
                  {"keys_past_limit.mgf.gz, spectrum 1 (\"first\"), line 10004: more than 10000 keys, more than any "
                   "spectrum has",
                   "1 spectrum skipped, 1 spectrum read"}},
        LimitCase{"MgfEntryOfTooManyKeysOnStandardInput", "keys_past_limit.mgf.gz", true,
                  "-\t2\tsecond\t2\t\t195.0877\t\t\t1\n",
                  {"standard input, spectrum 1 (\"first\"), line 10004: more than 10000 keys, more than any "
                   "spectrum has",
                   "1 spectrum skipped, 1 spectrum read"}},
        // Zeros: each array past 80 MB, one decoded by Velmora, one by the field library.
        LimitCase{"RunOfZlibArraysPastTheirLimit", "arrays_past_limit.mzML.gz", false,
                  "arrays_past_limit.mzML.gz\t1\tscan=1\t1\t1\t\t\t\t2\n"
                  "arrays_past_limit.mzML.gz\t4\tscan=4\t2\t4\t195.0877\t\t\t2\n",
                  {"arrays_past_limit.mzML.gz, spectrum 2 (\"scan=2\"): its m/z array unpacks to more than 80 MB, the "
                   "most that one array may (10000000 numbers of 64 bits)",
                   "arrays_past_limit.mzML.gz, spectrum 3 (\"scan=3\"): its intensity array unpacks to more than 80 MB, "
                   "the most that one array may (10000000 numbers of 64 bits)",
                   "2 spectra skipped, 2 spectra read"}},
        // Six megabytes of numpress half bytes, two numbers each, under zlib.
        LimitCase{"RunOfANumpressArrayPastItsLimit", "numpress_past_limit.mzML.gz", false,
                  "numpress_past_limit.mzML.gz\t1\tscan=1\t1\t1\t\t\t\t2\n"
                  "numpress_past_limit.mzML.gz\t3\tscan=3\t2\t3\t195.0877\t\t\t2\n",
                  {"numpress_past_limit.mzML.gz, spectrum 2 (\"scan=2\"): its m/z array unpacks to more than 10000000 "
                   "numbers, the most that one array may",
                   "1 spectrum skipped, 2 spectra read"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::cli::testing
