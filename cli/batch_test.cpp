// Batch runs: --jobs gives the bytes of one job, and several files in one
// call say which file each row comes from.

#include "cli_run_test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora::cli::testing {
namespace {

// explain_run.mgf many times over (about 0.4 MB, cut into several parts by
// the reader), with a block that does not read among them.
QString LongRun(const QTemporaryDir& folder) {
  // The file holds three spectra. The bad block follows copy number 401 (i counts from 0), so it
  // is spectrum 3·401 + 1 = 1204, the number the test below looks for. Its peak line fails because
  // "195.08x" is not a number.
  const QByteArray run = FileBytes(TestDataPath("explain_run.mgf"));
  QByteArray text;
  for (int i = 0; i < 800; ++i) {
    text += run;
    text += '\n';
    if (i == 400) text += "BEGIN IONS\nTITLE=bad\n195.08x 10\nEND IONS\n";
  }
  const QString path = folder.filePath(QStringLiteral("long.mgf"));
  WriteFileBytes(path, text);
  return path;
}

struct JobsCase {
  const char* name;
  const char* command;
  // Added after the command and the file; --jobs comes last, so the two runs of a case differ in
  // nothing else.
  QStringList options;
};
void PrintTo(const JobsCase& c, std::ostream* out) { *out << c.name; }

class JobsTest : public ::testing::TestWithParam<JobsCase> {};

TEST_P(JobsTest, FourJobsGiveTheBytesOfOne) {
  QTemporaryDir folder;
  // Both runs read this one file, because its path appears in the messages and rows that are
  // compared byte for byte.
  const QString file = LongRun(folder);
  QStringList arguments{GetParam().command, file};
  arguments += GetParam().options;
  const CliRun one = RunCli(arguments + QStringList{"--jobs", "1"});
  const CliRun four = RunCli(arguments + QStringList{"--jobs", "4"});
  // The bad block is skipped and named (and for explain the negative-mode
  // spectra too).
  EXPECT_EQ(one.exitStatus, 1);
  // The text stops before the line number, which this test does not fix.
  EXPECT_TRUE(one.standardError.contains(file.toUtf8() + ", spectrum 1204 (\"bad\"), line "))
      << one.standardError.left(400).toStdString();
  // Guards the comparisons below: two runs that both printed little or nothing would also be
  // equal.
  EXPECT_GT(one.standardOutput.size(), 100000);
  EXPECT_EQ(four.exitStatus, one.exitStatus);
  // Compared inside EXPECT_TRUE, so that a failure does not print more than 100,000 bytes twice.
  EXPECT_TRUE(four.standardOutput == one.standardOutput);
  EXPECT_TRUE(four.standardError == one.standardError);
}

// Both commands run in each of their output formats, with options that change how much is written
// per spectrum. The names use underscores because GoogleTest does not take hyphens in them.
INSTANTIATE_TEST_SUITE_P(
    Formats, JobsTest,
    ::testing::Values(JobsCase{"tsv", "explain", {"--mode", "positive", "--top", "2"}},
                      JobsCase{"json_with_formulas", "explain", {"--mode", "positive", "--format", "json", "--formulas", "2"}},
                      JobsCase{"csv_known_mass", "explain", {"--mode", "positive", "--format", "csv", "--mass", "194.080376"}},
                      JobsCase{"spectra_tsv", "spectra", {}},
                      JobsCase{"spectra_peaks_tsv", "spectra", {"--peaks"}},
                      JobsCase{"spectra_peaks_csv_centroided", "spectra", {"--peaks", "--format", "csv", "--centroid", "--top", "3"}},
                      JobsCase{"spectra_json", "spectra", {"--format", "json", "--min-intensity", "10"}},
                      JobsCase{"spectra_peaks_json", "spectra", {"--peaks", "--format", "json", "--top", "2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A dense table whose every composition of 0 to 8 of four species of mass
// 1 fits one of the masses 100 to 132 (M of 100): 6561 fits, more than a
// part of the walk holds at 300 bytes.
QString DenseSearchTable(const QTemporaryDir& folder) {
  // Each species has 9 possible counts, which gives 9^4 = 6561 compositions. Their sums run from 0
  // to 4·8 = 32, which is why the test asks for the masses 100 to 132.
  const QString path = folder.filePath(QStringLiteral("dense.txt"));
  WriteFileBytes(path, "A\t0\t0\t8\t1\r\nB\t0\t0\t8\t1\r\nC\t0\t0\t8\t1\r\nD\t0\t0\t8\t1\r\n");
  return path;
}

struct SearchJobsCase {
  const char* name;
  QStringList options;  // after the table, the parent and the masses
  // The exit status expected of the run on one thread; the other runs are compared with that run,
  // not with this number.
  int status;
};
void PrintTo(const SearchJobsCase& c, std::ostream* out) { *out << c.name; }

class SearchJobsTest : public ::testing::TestWithParam<SearchJobsCase> {};

// Runs the same search on one thread and then with four other settings, and compares exit status,
// both output streams and the result file. The listing and the file are written along different
// paths, so each is compared on its own.
TEST_P(SearchJobsTest, EveryCountOfThreadsGivesTheBytesOfOne) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QStringList masses;
  for (int mass = 100; mass <= 132; ++mass) masses.append(QString::number(mass));
  const QStringList arguments = QStringList{"search", "--mode", "positive", "--table", DenseSearchTable(folder),
                                            "--parent", "101", "--charge", "0", "--max-m", "1", "--masses", masses.join(u' ')} +
                                GetParam().options;
  // Each run in a folder of its own, so that a message naming the result
  // file reads the same.
  auto run = [&](const QStringList& jobs, const QString& name) {
    // The result path "1.txt" is relative and lands in the folder handed to RunCli, which
    // therefore has to exist before the run starts.
    EXPECT_TRUE(QDir(folder.path()).mkpath(name));
    return RunCli(arguments + QStringList{"--result", "1.txt"} + jobs, {}, folder.filePath(name));
  };
  const CliRun one = run({"--jobs", "1"}, "one");
  EXPECT_EQ(one.exitStatus, GetParam().status) << one.standardError.toStdString();
  // The smallest listing comes from --max-type 2: one composition with no species, 4·8 = 32 with
  // one and 6·8·8 = 384 with two, 417 in all. The check keeps the comparisons below from passing
  // on empty output.
  EXPECT_GT(one.standardOutput.count('\n'), 400);  // 417 with at most two species
  int runs = 0;
  // 1024 is the highest count accepted, far more threads than the work needs. The empty list
  // leaves --jobs out, so the default has to give the same bytes too.
  for (const QStringList& jobs : {QStringList{"--jobs", "2"}, QStringList{"--jobs", "3"}, QStringList{"--jobs", "1024"},
                                  QStringList{}}) {
    SCOPED_TRACE(jobs.join(u' ').toStdString());
    // Names the folder of this run, "1" to "4", and is used again below to find its result file.
    const QString name = QString::number(++runs);
    const CliRun several = run(jobs, name);
    EXPECT_EQ(several.exitStatus, one.exitStatus);
    EXPECT_TRUE(several.standardOutput == one.standardOutput);
    EXPECT_EQ(several.standardError, one.standardError);
    EXPECT_TRUE(FileBytes(folder.filePath(name + "/1.txt")) == FileBytes(folder.filePath("one/1.txt")));
  }
}

// The last case stops at 3777 of the 6561 fits. It shows that the cut falls at the same fit
// whatever the number of threads, and that the exit status is then 2 although fits were listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchJobsTest,
    ::testing::Values(SearchJobsCase{"EveryFitListed", {"--max-type", "99"}, 0},
                      SearchJobsCase{"SomeListed", {"--max-type", "2"}, 0},
                      SearchJobsCase{"CutByMaxResults", {"--max-type", "99", "--max-results", "3777"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// 0 and 1025 are the nearest values outside the range on either side; the other two are a negative
// number and a word. Both commands must refuse them with the same sentence, before writing any
// output.
TEST(JobsOption, RefusesWhatIsNoCountOfThreads) {
  const QStringList explain{"explain", TestDataPath("caffeine_adducts.txt"), "--mode", "positive"};
  const QStringList search{"search", "--mode", "positive", "--parent", "301", "--masses", "323"};
  for (const QStringList& command : {explain, search}) {
    for (const char* jobs : {"0", "-2", "four", "1025"}) {
      const CliRun run = RunCli(command + QStringList{"--jobs", jobs});
      EXPECT_EQ(run.exitStatus, 2) << jobs;
      EXPECT_TRUE(run.standardOutput.isEmpty()) << jobs;
      EXPECT_EQ(run.standardError, ErrorLines(command.first(), {QStringLiteral("--jobs: \"%1\" is not a whole number "
                                                                               "from 1 to 1024")
                                                                    .arg(jobs)}));
    }
  }
}

// Two files in one call put a file column in front of the usual ones. The known mass is applied to
// the spectra of both files, so the row checked at the end carries the same neutral mass as the
// first.
TEST(SeveralFiles, ExplainRowsBeginWithTheirFile) {
  const QString caffeine = TestDataPath("caffeine_adducts.txt");
  const QString run = TestDataPath("explain_run.mgf");
  const CliRun both = RunCli({"explain", caffeine, run, "--mode", "positive", "--mass", "194.080376"});
  EXPECT_EQ(both.exitStatus, 1);  // ibuprofen's negative-mode spectrum is skipped
  const QList<QByteArray> lines = both.standardOutput.trimmed().split('\n');
  // An assertion rather than an expectation, because the lines are indexed below and a short list
  // would be read past its end.
  ASSERT_GE(lines.size(), 6);
  // The row after this header can be checked by hand: 195.087800 - 195.087652 is 0.000148, which
  // is 0.15 mDa and, divided by 195.087652, 0.76 ppm. The peak list has no title, so its spectrum
  // is named by path and number.
  EXPECT_EQ(lines[0],
            "file\tspectrum\trank\tneutral_mass\tscore\tpeak_mz\tintensity\tion\tcharge\tisotope\ttheoretical_mz\t"
            "error_ppm\terror_mda\tfragment_formula\tloss");
  // Caffeine, 194.080376: [M+H]+ 195.087652, as in the one-file run.
  EXPECT_EQ(lines[1], (caffeine + "\t" + caffeine + ":1\t1\t194.080376\t16.9940\t195.087800\t1000\t[M+H]+\t1\t0\t"
                                                    "195.087652\t0.76\t0.15\t\t")
                          .toUtf8());
  // The MGF's last spectrum is skipped, so the last row belongs to its caffeine spectrum, named
  // here by its title.
  EXPECT_TRUE(lines.back().startsWith((run + "\tcaffeine [M+H]+\t1\t194.080376\t").toUtf8())) << lines.back().toStdString();
}

// The readable file stands between the two bad ones, so a run that stopped at the first failure
// would lose its rows. Status 1 means that part of the input was used, status 2 that none was.
TEST(SeveralFiles, AFileThatDoesNotReadIsNamedAndTheOthersAreExplained) {
  QTemporaryDir folder;
  const QString missing = folder.filePath(QStringLiteral("missing.mgf"));
  const QString notSpectra = folder.filePath(QStringLiteral("notes.txt"));
  WriteFileBytes(notSpectra, "no spectrum here\n");
  const QString caffeine = TestDataPath("caffeine_adducts.txt");
  const CliRun run = RunCli({"explain", missing, caffeine, notSpectra, "--mode", "positive", "--mass", "194.080376"});
  EXPECT_EQ(run.exitStatus, 1);
  const QList<QByteArray> errors = run.standardError.trimmed().split('\n');
  ASSERT_EQ(errors.size(), 2) << run.standardError.toStdString();
  // Only the beginning is compared: the reason after the path of a missing file is not fixed here.
  EXPECT_TRUE(errors[0].startsWith(("velmora-cli: explain: " + missing).toUtf8())) << errors[0].toStdString();
  EXPECT_EQ(errors[1], ("velmora-cli: explain: " + notSpectra +
                        ": is not a spectrum file (no MGF, MSP, MassBank, mzML, mzXML or peak list)")
                           .toUtf8());
  const QList<QByteArray> lines = run.standardOutput.trimmed().split('\n');
  // The header and four rows, all of which must name the caffeine file.
  ASSERT_EQ(lines.size(), 5);
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(lines[i].startsWith((caffeine + "\t").toUtf8())) << i;

  const CliRun none = RunCli({"explain", missing, notSpectra, "--mode", "positive"});
  EXPECT_EQ(none.exitStatus, 2);
  EXPECT_TRUE(none.standardOutput.isEmpty());
  // With nothing readable a closing line follows the messages about the single files.
  EXPECT_TRUE(none.standardError.endsWith("velmora-cli: explain: no file could be read\n"));
}

// Nine columns; a value that is not known leaves its field empty, so the number of tabs stays the
// same in every row.
const char kSummaryHeader[] = "file\tindex\ttitle\trt\tneutral_mass\tions\tscore\tformula\tcompounds";

TEST(Summary, OneRowPerSpectrumOfEveryFile) {
  // Caffeine, C8H10N4O2 (194.080376): the worked example of the README
  // scores its [M+H]+, [M+Na]+ and [M+K]+ peaks 16.9971 at M = 194.080453.
  // The MS2 spectrum's hypothesis is its precursor 195.0877 read as
  // [M+H]+: 195.0877 - 1.007276 = 194.080424, scored 5 + ln 1. The MS1
  // scan scores (5 + 2) + (5 + ln 0.5 + 2·√(210000/1500000)) + 0.5 = 12.5552
  // less the squares of its errors of a few tenths of a ppm.
  const QString run = TestDataPath("explain_run.mgf");
  const QString caffeine = TestDataPath("caffeine_adducts.txt");
  const CliRun summary = RunCli({"summary", run, caffeine, "--mode", "positive", "--formulas"});
  EXPECT_EQ(summary.exitStatus, 1);
  EXPECT_EQ(summary.standardError,
            ErrorLines("summary", {run + ", spectrum 3 (\"ibuprofen [M-H]-\"): a negative-mode spectrum, not positive"}));
  const QList<QByteArray> lines = summary.standardOutput.split('\n');
  // The header, three rows for the MGF, one for the peak list, and the empty piece after the final
  // newline. The output is not trimmed here, since that would also remove the tabs of empty last
  // fields.
  ASSERT_EQ(lines.size(), 6) << summary.standardOutput.toStdString();
  EXPECT_EQ(lines[0], kSummaryHeader);
  // The row is checked from both ends, which leaves the further decimals of its neutral mass open.
  EXPECT_TRUE(lines[1].startsWith((run + "\t1\tScan 1020 MS1\t311.9\t194.0804").toUtf8())) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith("\t[M+H]+ [M+Na]+\t12.5539\tC8H10N4O2\t")) << lines[1].toStdString();
  EXPECT_EQ(lines[2], (run + "\t2\tcaffeine [M+H]+\t312.4\t194.080424\t[M+H]+\t5.0000\tC8H10N4O2\t").toUtf8());
  // A skipped spectrum keeps its row, with index, title and retention time, and leaves the five
  // fields from neutral_mass to compounds empty. Rows can therefore still be matched to the
  // spectra of the file.
  EXPECT_EQ(lines[3], (run + "\t3\tibuprofen [M-H]-\t845.2\t\t\t\t\t").toUtf8());
  // A plain peak list gives neither title nor retention time, hence the two empty fields after the
  // index.
  EXPECT_EQ(lines[4], (caffeine + "\t1\t\t\t194.080453\t[M+H]+ [M+Na]+ [M+K]+\t16.9971\tC8H10N4O2\t").toUtf8());
  EXPECT_EQ(lines[5], "");
}

// Without a file argument the spectrum comes from standard input and the file column shows "-".
// Without --formulas the formula stays empty like the compounds, so the row ends in two commas.
TEST(Summary, CsvWithoutFormulasFromStandardInput) {
  const CliRun summary =
      RunCli({"summary", "--mode", "positive", "--format", "csv"}, FileBytes(TestDataPath("caffeine_adducts.txt")));
  EXPECT_EQ(summary.exitStatus, 0) << summary.standardError.toStdString();
  EXPECT_EQ(summary.standardOutput, PrintedLines({"file,index,title,rt,neutral_mass,ions,score,formula,compounds",
                                                  "-,1,,,194.080453,[M+H]+ [M+Na]+ [M+K]+,16.9971,,"}));
}

// A single unreadable file gives its own message as the refusal, without the closing line that
// explain prints for several files.
TEST(Summary, TheOnlyFileThatDoesNotReadIsRefused) {
  QTemporaryDir folder;
  const QString notSpectra = folder.filePath(QStringLiteral("notes.txt"));
  WriteFileBytes(notSpectra, "no spectrum here\n");
  const CliRun summary = RunCli({"summary", notSpectra, "--mode", "positive"});
  EXPECT_EQ(summary.exitStatus, 2);
  EXPECT_TRUE(summary.standardOutput.isEmpty());
  EXPECT_EQ(summary.standardError,
            ErrorLines("summary", {notSpectra + ": is not a spectrum file (no MGF, MSP, MassBank, mzML, mzXML or peak list)"}));
}

}  // namespace
}  // namespace velmora::cli::testing
