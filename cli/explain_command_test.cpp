// velmora-cli explain and ions: the tables, the JSON answer and the exit
// statuses, against worked values of published exact masses.

#include "cli_run_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>
#include <vector>

namespace velmora::cli::testing {
namespace {

const QString kHeader = QStringLiteral(
    "spectrum\trank\tneutral_mass\tscore\tpeak_mz\tintensity\tion\tcharge\tisotope\ttheoretical_mz\terror_ppm\terror_mda\tfragment_formula\tloss");

TEST(ExplainCommand, KnownMassEveryExplainedPeakWithItsError) {
  // Caffeine, 194.080376: [M+H]+ 195.087652, its 13C peak 196.091007,
  // [M+Na]+ 217.069597, [M+K]+ 233.043534; errors observed - theoretical.
  // The score is the documented sum, worked by hand:
  // (7 - 0.152²) + (5 + ln 0.5 + 2·√0.4 - 0.089²) + (5 + ln 0.2 + 2·√0.08 - 0.057²) + 0.5 = 16.994.
  const QString file = TestDataPath("caffeine_adducts.txt");
  const CliRun run = RunCli({"explain", file, "--mode", "positive", "--mass", "194.080376"});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  const QString spectrum = file + ":1";
  EXPECT_EQ(run.standardOutput,
            PrintedLines({kHeader,
                          spectrum + "\t1\t194.080376\t16.9940\t195.087800\t1000\t[M+H]+\t1\t0\t195.087652\t0.76\t0.15\t\t",
                          spectrum + "\t1\t194.080376\t16.9940\t196.091100\t95\t[M+H]+\t1\t1\t196.091007\t0.47\t0.09\t\t",
                          spectrum + "\t1\t194.080376\t16.9940\t217.069500\t400\t[M+Na]+\t1\t0\t217.069597\t-0.45\t-0.10\t\t",
                          spectrum + "\t1\t194.080376\t16.9940\t233.043600\t80\t[M+K]+\t1\t0\t233.043534\t0.28\t0.07\t\t"}));
  EXPECT_TRUE(run.standardError.isEmpty());
}

// The same peaks as a spectrum text of Paste MS, from its file and piped in:
// the same rows, under the text's name.
TEST(ExplainCommand, ASpectrumTextOfPasteMsUnderItsName) {
  const QString file = TestDataPath("caffeine_paste.txt");
  for (const bool piped : {false, true}) {
    SCOPED_TRACE(piped);
    const CliRun run = piped ? RunCli({"explain", "--mode", "positive", "--mass", "194.080376"}, FileBytes(file))
                             : RunCli({"explain", file, "--mode", "positive", "--mass", "194.080376"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
    EXPECT_EQ(run.standardOutput,
              PrintedLines({kHeader,
                            "caffeine.raw\t1\t194.080376\t16.9940\t195.087800\t1000\t[M+H]+\t1\t0\t195.087652\t0.76\t0.15\t\t",
                            "caffeine.raw\t1\t194.080376\t16.9940\t196.091100\t95\t[M+H]+\t1\t1\t196.091007\t0.47\t0.09\t\t",
                            "caffeine.raw\t1\t194.080376\t16.9940\t217.069500\t400\t[M+Na]+\t1\t0\t217.069597\t-0.45\t-0.10\t\t",
                            "caffeine.raw\t1\t194.080376\t16.9940\t233.043600\t80\t[M+K]+\t1\t0\t233.043534\t0.28\t0.07\t\t"}));
    EXPECT_TRUE(run.standardError.isEmpty()) << run.standardError.toStdString();
  }
}

TEST(ExplainCommand, UnknownMassFromStandardInputInCsv) {
  const CliRun run = RunCli({"explain", "--mode", "positive", "--format", "csv", "--top", "1"},
                            FileBytes(TestDataPath("caffeine_adducts.txt")));
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  const QList<QByteArray> lines = run.standardOutput.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], QString(kHeader).replace(u'\t', u',').toUtf8());
  // Rank 1 is caffeine, within 1 ppm of 194.080376.
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(lines[i].startsWith("-:1,1,194.0804")) << lines[i].toStdString();
  EXPECT_TRUE(lines[1].contains(",[M+H]+,1,0,"));
}

TEST(ExplainCommand, JsonNestsHypothesesAndListsTheUnexplainedPeaks) {
  const CliRun run = RunCli({"explain", TestDataPath("caffeine_adducts.txt"), "--mode", "positive", "--formula",
                             "C8H10N4O2", "--format", "json"});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  const QJsonDocument document = QJsonDocument::fromJson(run.standardOutput);
  ASSERT_TRUE(document.isObject());
  EXPECT_EQ(document[u"tolerance"].toString(), QStringLiteral("5ppm"));
  const QJsonArray spectra = document[u"spectra"].toArray();
  ASSERT_EQ(spectra.size(), 1);
  const QJsonArray hypotheses = spectra[0][u"hypotheses"].toArray();
  ASSERT_EQ(hypotheses.size(), 1);
  EXPECT_EQ(hypotheses[0][u"neutral_mass"].toDouble(), 194.080376);
  const QJsonArray rows = hypotheses[0][u"rows"].toArray();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0][u"ion"].toString(), QStringLiteral("[M+H]+"));
  EXPECT_EQ(rows[0][u"theoretical_mz"].toDouble(), 195.087652);
  const QJsonArray unexplained = spectra[0][u"unexplained"].toArray();
  ASSERT_EQ(unexplained.size(), 2);
  EXPECT_EQ(unexplained[0][u"mz"].toDouble(), 150.5);
  EXPECT_EQ(unexplained[1][u"mz"].toDouble(), 300.1234);
}

TEST(ExplainCommand, SkippedSpectraGiveStatusOneAndTheirMessages) {
  // The run holds an MS1 spectrum, an MS2 spectrum with its precursor and a
  // negative-mode one, which a positive-mode run skips.
  const QString file = TestDataPath("explain_run.mgf");
  const CliRun run = RunCli({"explain", file, "--mode", "positive", "--top", "1"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.standardError,
            ErrorLines("explain", {file + ", spectrum 3 (\"ibuprofen [M-H]-\"): a negative-mode spectrum, not positive"}));
  const QList<QByteArray> lines = run.standardOutput.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 8);
  EXPECT_TRUE(lines[1].startsWith("Scan 1020 MS1\t1\t194.0804"));
  // The MS2 spectrum's hypothesis is the precursor's most common ion, its
  // fragments read as caffeine's: C6H8N3O+ 138.066188 (the loss of methyl
  // isocyanate), C5H8N3+ 110.071274, C4H7N2+ 83.060375. Its score is
  // 5 + ln 1 and the fragment score, -10 times the share of the fragment
  // intensity lost to the errors (0.31, 0.24 and 0.08 of 5 ppm): -0.0021.
  EXPECT_TRUE(lines[4].endsWith("\t83.060375\t0.31\t0.03\tC4H7N2+\tCO+HCN+C2H3NO")) << lines[4].toStdString();
  EXPECT_TRUE(lines[5].endsWith("\t110.071274\t0.24\t0.03\tC5H8N3+\tCO+C2H3NO")) << lines[5].toStdString();
  EXPECT_TRUE(lines[6].endsWith("\t138.066188\t0.08\t0.01\tC6H8N3O+\tC2H3NO")) << lines[6].toStdString();
  EXPECT_TRUE(lines[7].startsWith("caffeine [M+H]+\t1\t194.080424\t4.9979\t195.087700\t45000\t[M+H]+\t1\t0\t195.087700"))
      << lines[7].toStdString();
}

TEST(ExplainCommand, TheLibraryNamesTheCompoundsOfEachHypothesis) {
  const QString file = TestDataPath("explain_run.mgf");
  const CliRun run = RunCli({"explain", file, "--mode", "positive", "--spectrum", "1", "--top", "1", "--format", "csv",
                             "--library", TestDataPath("compounds_library.tsv")});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  const QList<QByteArray> lines = run.standardOutput.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], (QString(kHeader).replace(u'\t', u',') + ",compounds").toUtf8());
  // M 194.0804 within 5 ppm of caffeine's (and theine's) 194.080376 and of the metabolite's 194.0804.
  for (int i = 1; i < 4; ++i)
    EXPECT_TRUE(lines[i].endsWith(",\"unnamed metabolite, 194 Da; caffeine; theine\"")) << lines[i].toStdString();
}

TEST(ExplainCommand, ALossListOfOnesOwn) {
  // Without methyl isocyanate in the list, caffeine's C6H8N3O+ keeps its
  // formula but no listed loss leads to it.
  QTemporaryDir folder;
  const QString losses = folder.filePath(QStringLiteral("velmora_losses_water.txt"));
  WriteFileBytes(losses, "H2O\n");
  const CliRun run = RunCli({"explain", TestDataPath("explain_run.mgf"), "--mode", "positive", "--spectrum", "2",
                             "--top", "1", "--losses", losses});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  const QList<QByteArray> lines = run.standardOutput.trimmed().split('\n');
  ASSERT_GE(lines.size(), 4);
  EXPECT_TRUE(lines[3].endsWith("\t138.066188\t0.08\t0.01\tC6H8N3O+\t")) << lines[3].toStdString();
  WriteFileBytes(losses, "H2O\nwater\n");
  const CliRun bad = RunCli({"explain", TestDataPath("explain_run.mgf"), "--mode", "positive", "--losses", losses});
  EXPECT_EQ(bad.exitStatus, 2);
  EXPECT_TRUE(bad.standardError.startsWith("velmora-cli: explain: --losses: ")) << bad.standardError.toStdString();
  EXPECT_TRUE(bad.standardError.contains("velmora_losses_water.txt:2: ")) << bad.standardError.toStdString();
}

TEST(ExplainCommand, OneSpectrumByItsIndexOrTitle) {
  const QString file = TestDataPath("explain_run.mgf");
  const CliRun byIndex = RunCli({"explain", file, "--mode", "negative", "--spectrum", "3", "--top", "1"});
  EXPECT_EQ(byIndex.exitStatus, 0) << byIndex.standardError.toStdString();
  const QList<QByteArray> lines = byIndex.standardOutput.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 4);
  // Ibuprofen, 206.130680: [M-H]- 205.123404, after its two fragments
  // C12H15- 159.117924 (less HCOOH) and C12H17- 161.133574 (less CO2).
  EXPECT_TRUE(lines[1].startsWith("ibuprofen [M-H]-\t1\t206.1306")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith("\t159.117924\t-0.15\t-0.02\tC12H15-\tHCOOH")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].endsWith("\t161.133574\t0.16\t0.03\tC12H17-\tCO2")) << lines[2].toStdString();
  EXPECT_TRUE(lines[3].contains("\t[M-H]-\t-1\t0\t205.123400\t"));
  const CliRun byTitle = RunCli({"explain", file, "--mode", "negative", "--spectrum", "ibuprofen [M-H]-", "--top", "1"});
  EXPECT_EQ(byTitle.standardOutput, byIndex.standardOutput);
  const CliRun missing = RunCli({"explain", file, "--mode", "negative", "--spectrum", "9"});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_EQ(missing.standardError, ErrorLines("explain", {"--spectrum: " + file + " has no spectrum 9"}));
  EXPECT_TRUE(missing.standardOutput.isEmpty());
}

// A precursor whose ion the file states, in the bracketed molecule of a
// record and in a short form: that ion is the one hypothesis, whose M is the
// compound's published monoisotopic mass; --ignore-stated-ion ranks them all,
// and another ion comes first.
struct StatedIonCase {
  const char* name;
  const char* file;
  const char* mode;
  const char* ion;       // canonical
  double publishedMass;  // of M
};
void PrintTo(const StatedIonCase& c, std::ostream* out) { *out << c.name; }

class ExplainStatedIon : public ::testing::TestWithParam<StatedIonCase> {};

// The precursor rows of the output: rank, neutral mass and ion.
std::vector<std::tuple<int, double, QString>> PrecursorRows(const QByteArray& output) {
  std::vector<std::tuple<int, double, QString>> rows;
  for (const QByteArray& line : output.trimmed().split('\n').mid(1)) {
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() > 6 && !fields[6].isEmpty())
      rows.emplace_back(fields[1].toInt(), fields[2].toDouble(), QString::fromUtf8(fields[6]));
  }
  return rows;
}

TEST_P(ExplainStatedIon, IsThePrecursorsIonUnlessIgnored) {
  const StatedIonCase& c = GetParam();
  const QString file = TestDataPath(c.file);
  const CliRun stated = RunCli({"explain", file, "--mode", c.mode});
  ASSERT_EQ(stated.exitStatus, 0) << stated.standardError.toStdString();
  const auto rows = PrecursorRows(stated.standardOutput);
  ASSERT_EQ(rows.size(), 1u) << stated.standardOutput.toStdString();
  EXPECT_EQ(std::get<0>(rows[0]), 1);
  EXPECT_NEAR(std::get<1>(rows[0]), c.publishedMass, c.publishedMass * 1e-6);
  EXPECT_EQ(std::get<2>(rows[0]).toStdString(), c.ion);

  const CliRun free = RunCli({"explain", file, "--mode", c.mode, "--ignore-stated-ion"});
  ASSERT_EQ(free.exitStatus, 0) << free.standardError.toStdString();
  const auto ranked = PrecursorRows(free.standardOutput);
  ASSERT_GT(ranked.size(), 1u);
  EXPECT_NE(std::get<2>(ranked[0]).toStdString(), c.ion);
  bool among = false;
  for (const auto& row : ranked) among = among || std::get<2>(row).toStdString() == c.ion;
  EXPECT_TRUE(among);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ExplainStatedIon,
    ::testing::Values(StatedIonCase{"GlucoseAcetateOfARecord", "glucose_acetate_massbank.txt", "negative",
                                    "[M+CH3COO]-", 180.063388},
                      StatedIonCase{"SucroseAmmoniumInShortForm", "sucrose_ammonium.mgf", "positive", "[M+NH4]+",
                                    342.116212}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  QStringList arguments;
  QString message;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class ExplainCommandRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ExplainCommandRefuses, NamingTheOptionAndTheFault) {
  QStringList arguments{"explain", TestDataPath("caffeine_adducts.txt"), "--mode", "positive"};
  arguments += GetParam().arguments;
  const CliRun run = RunCli(arguments);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(run.standardOutput.isEmpty());
  EXPECT_EQ(run.standardError, ErrorLines("explain", {GetParam().message}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ExplainCommandRefuses,
    ::testing::Values(
        RefusalCase{"ToleranceWithoutUnit", {"--tolerance", "5"},
                    "--tolerance: The tolerance \"5\" cannot be used: the unit is missing (ppm, Da or mDa)."},
        RefusalCase{"MassAndFormula", {"--mass", "194", "--formula", "C8H10N4O2"},
                    "--mass and --formula: give one of them, not both"},
        RefusalCase{"BadFormula", {"--formula", "C8Xy"},
                    "--formula: The formula \"C8Xy\" cannot be read at character 3: \"Xy\" is not an element."},
        RefusalCase{"MassNotANumber", {"--mass", "heavy"}, "--mass: \"heavy\" is not a positive number"},
        RefusalCase{"TopZero", {"--top", "0"}, "--top: \"0\" is not a whole number of 1 or more"},
        RefusalCase{"ChargeZero", {"--max-charge", "0"}, "--max-charge: \"0\" is not a whole number from 1 to 100"},
        RefusalCase{"IntensityAboveAll", {"--min-intensity", "120"},
                    "--min-intensity: \"120\" is not a percentage from 0 to 100"},
        RefusalCase{"PrecursorNotANumber", {"--precursor", "x"}, "--precursor: \"x\" is not a positive number"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without --mode the spectra's polarity is the mode: the same output as with
// that mode given, or a refusal that names --mode where they do not decide it.
struct ModeCase {
  const char* name;
  QStringList arguments;  // files and options, without --mode
  const char* mode;       // the mode they state, or null
  QString message;        // of the refusal, with no mode
};
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class ExplainModeFromFiles : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ExplainModeFromFiles, IsTheirPolarity) {
  const ModeCase& c = GetParam();
  QStringList arguments{"explain"};
  for (const QString& argument : c.arguments)
    arguments << (argument.endsWith(".txt") || argument.endsWith(".mgf") ? TestDataPath(argument) : argument);
  const CliRun run = RunCli(arguments, "");
  if (c.mode != nullptr) {
    const CliRun given = RunCli(arguments + QStringList{"--mode", c.mode}, "");
    ASSERT_EQ(given.exitStatus, 0) << given.standardError.toStdString();
    EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
    EXPECT_EQ(run.standardOutput.toStdString(), given.standardOutput.toStdString());
  } else {
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(run.standardOutput.isEmpty());
    EXPECT_EQ(run.standardError, ErrorLines("explain", {QString(c.message).replace("DATA/", TestDataPath("x").chopped(1))}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ExplainModeFromFiles,
    ::testing::Values(
        ModeCase{"ChargeOfAnMgf", {"sucrose_ammonium.mgf"}, "positive", {}},
        ModeCase{"IonModeOfARecordInJson", {"glucose_acetate_massbank.txt", "--format", "json"}, "negative", {}},
        ModeCase{"TheSpectrumChosenOfAMixedFile", {"explain_run.mgf", "--spectrum", "3"}, "negative", {}},
        ModeCase{"TwoFilesOfOneMode", {"sucrose_ammonium.mgf", "caffeine_adducts.txt"}, "positive", {}},
        ModeCase{"AMixedFile",
                 {"explain_run.mgf"},
                 nullptr,
                 "--mode: DATA/explain_run.mgf holds positive-mode and negative-mode spectra; give --mode positive or "
                 "--mode negative"},
        ModeCase{"TwoFilesOfTwoModes",
                 {"sucrose_ammonium.mgf", "glucose_acetate_massbank.txt"},
                 nullptr,
                 "--mode: the files hold positive-mode and negative-mode spectra; give --mode positive or --mode "
                 "negative"},
        ModeCase{"APeakList",
                 {"caffeine_adducts.txt"},
                 nullptr,
                 "--mode: DATA/caffeine_adducts.txt states no polarity; give --mode positive or --mode negative"},
        ModeCase{"StandardInput",
                 {"-"},
                 nullptr,
                 "--mode: the polarity of standard input is not known before it is read; give --mode positive or "
                 "--mode negative"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExplainCommand, AnIonListOfOnesOwnAndItsFaults) {
  QTemporaryDir folder;
  const QString list = folder.filePath("ions.txt");
  WriteFileBytes(list, "# only sodium\n[M+Na]+ 0.9\n");
  const CliRun run = RunCli({"explain", TestDataPath("caffeine_adducts.txt"), "--mode", "positive", "--ions", list,
                             "--mass", "194.080376"});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  const QList<QByteArray> lines = run.standardOutput.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[1].contains("\t217.069500\t400\t[M+Na]+\t1\t0\t217.069597\t"));
  WriteFileBytes(list, "[M+Na]+\n[M+Q]+\n");
  const CliRun bad = RunCli({"explain", TestDataPath("caffeine_adducts.txt"), "--mode", "positive", "--ions", list});
  EXPECT_EQ(bad.exitStatus, 2);
  EXPECT_EQ(bad.standardError,
            ErrorLines("explain", {"--ions: " + list +
                                   ":2: The ion \"[M+Q]+\" cannot be read at character 4: \"Q\" is not an element."}));
}

TEST(IonsCommand, TheForwardTableOfAMass) {
  // Caffeine's ions as the adduct tables publish them (to 4 decimals):
  // 195.0877, 217.0696, 212.1142, 233.0435; [M+2H]2+ M/2 + 1.007276 = 98.0475.
  QTemporaryDir folder;
  const QString list = folder.filePath("ions.txt");
  WriteFileBytes(list, "[M+H]+ 1\n[M+Na]+ 0.5\n[M+NH4]+ 0.35\n[M+K]+ 0.2\n[M+2H]2+ 0.15\n[2M+H]+ 0.15\n");
  const CliRun run = RunCli({"ions", "--mass", "194.080376", "--mode", "positive", "--ions", list, "--max-multimer", "1"});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  EXPECT_EQ(run.standardOutput, PrintedLines({"ion\tcharge\tmz\tprior", "[M+H]+\t1\t195.087652\t1",
                                              "[M+Na]+\t1\t217.069597\t0.5", "[M+NH4]+\t1\t212.114202\t0.35",
                                              "[M+K]+\t1\t233.043534\t0.2", "[M+2H]2+\t2\t98.047464\t0.15"}));
}

TEST(IonsCommand, NegativeModeShippedListInJson) {
  const CliRun run = RunCli({"ions", "--mass", "180.063388", "--mode", "negative", "--format", "json"});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  const QJsonArray ions = QJsonDocument::fromJson(run.standardOutput)[u"ions"].toArray();
  ASSERT_FALSE(ions.isEmpty());
  // Glucose [M-H]- 179.056112, the first ion of the shipped negative list.
  EXPECT_EQ(ions[0][u"ion"].toString(), QStringLiteral("[M-H]-"));
  EXPECT_EQ(ions[0][u"mz"].toDouble(), 179.056112);
  EXPECT_EQ(ions[0][u"charge"].toInt(), -1);
}

}  // namespace
}  // namespace velmora::cli::testing
