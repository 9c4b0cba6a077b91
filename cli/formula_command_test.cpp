// velmora-cli formula against the candidate search called directly.

#include "cli_run_test_support.h"
#include "element_ranges.h"
#include "formula_report.h"
#include "formula_search.h"
#include "ion_species.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace velmora::cli::testing {
namespace {

QStringList Direct(double observed, const char16_t* ion, formula::ReportFormat format, int top,
                   const formula::Envelope& envelope = {}) {
  const auto ranges = formula::ParseElementRanges(QStringView(formula::kDefaultElementRanges));
  const auto decomposer = formula::Decomposer::Create(*ranges);
  formula::FormulaQuery query;
  query.observed = observed;
  if (ion) query.ion = *chemistry::ParseIonSpecies(QStringView(ion));
  query.top = top;
  if (!envelope.empty()) query.envelope = envelope;
  const auto candidates = formula::FindFormulas(*decomposer, query);
  EXPECT_TRUE(candidates.ok());
  return formula::CandidateReport(*candidates, format);
}

TEST(FormulaCommand, CandidatesOfAnIonAsTheSearchGivesThem) {
  const CliRun run = RunCli({"formula", "--mz", "195.0877", "--ion", "[M+H]+"});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  EXPECT_EQ(run.standardOutput, PrintedLines(Direct(195.0877, u"[M+H]+", formula::ReportFormat::kTsv, 20)));
  const QList<QByteArray> lines = run.standardOutput.split('\n');
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], "rank\tformula\tmass\terror_ppm\terror_mda\trdbe\tisotope_score\tscore");
  EXPECT_TRUE(lines[1].startsWith("1\tC8H10N4O2\t194.080376\t0.246\t0.048\t6.0\t\t"));
  EXPECT_TRUE(run.standardError.isEmpty());
}

// The short forms of the field name the ion as its bracket notation does.
TEST(FormulaCommand, AnIonInTheShortFormsOfTheField) {
  const CliRun bracket = RunCli({"formula", "--mz", "195.0877", "--ion", "[M+H]+", "--top", "3"});
  ASSERT_EQ(bracket.exitStatus, 0) << bracket.standardError.toStdString();
  for (const char* shortForm : {"M+H", "M+H+", "[M+H]"}) {
    SCOPED_TRACE(shortForm);
    const CliRun run = RunCli({"formula", "--mz", "195.0877", "--ion", shortForm, "--top", "3"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
    EXPECT_EQ(run.standardOutput.toStdString(), bracket.standardOutput.toStdString());
  }
  // Sodiated caffeine, 194.080376 + 22.989218.
  const CliRun sodium = RunCli({"formula", "--mz", "217.069594", "--ion", "M+Na", "--top", "1"});
  EXPECT_EQ(sodium.exitStatus, 0) << sodium.standardError.toStdString();
  EXPECT_TRUE(sodium.standardOutput.contains("\n1\tC8H10N4O2\t194.080376\t")) << sodium.standardOutput.toStdString();
}

// Envelopes that the neutron spacing alone misread: a Br2 compound's M+4
// and M+6 at their 81Br spacings, a sulfur compound's +2 parted into its 34S
// and 13C2 peaks. The published formula comes first, and an explanation of
// the same spectrum gives it the same isotope score.
struct EnvelopeCase {
  const char* name;
  const char* file;
  const char* mz;
  const char* elements;
  const char* formula;  // published
};
void PrintTo(const EnvelopeCase& c, std::ostream* out) { *out << c.name; }

class FormulaEnvelope : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(FormulaEnvelope, ThePublishedFormulaFirstAndScoredAsInAnExplanation) {
  const EnvelopeCase& c = GetParam();
  const CliRun run = RunCli({"formula", "--mz", c.mz, "--ion", "[M+H]+", "--spectrum", TestDataPath(c.file),
                             "--elements", c.elements, "--format", "json", "--top", "3"});
  ASSERT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  const QJsonArray candidates = QJsonDocument::fromJson(run.standardOutput)[u"candidates"].toArray();
  ASSERT_FALSE(candidates.isEmpty());
  EXPECT_EQ(candidates[0][u"formula"].toString().toStdString(), c.formula);
  if (QString::fromLatin1(c.elements) != QString::fromUtf16(formula::kDefaultElementRanges)) return;
  const CliRun explained = RunCli({"explain", TestDataPath(c.file), "--formulas", "3", "--format", "json", "--top", "1"});
  ASSERT_EQ(explained.exitStatus, 0) << explained.standardError.toStdString();
  const QJsonArray formulas =
      QJsonDocument::fromJson(explained.standardOutput)[u"spectra"][0][u"hypotheses"][0][u"formulas"].toArray();
  ASSERT_EQ(formulas.size(), candidates.size());
  for (qsizetype i = 0; i < formulas.size(); ++i) {
    EXPECT_EQ(formulas[i][u"formula"], candidates[i][u"formula"]);
    EXPECT_EQ(formulas[i][u"isotope_score"], candidates[i][u"isotope_score"]);
    EXPECT_EQ(formulas[i][u"score"], candidates[i][u"score"]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Spectra, FormulaEnvelope,
    ::testing::Values(EnvelopeCase{"AmbroxolTwoBromines", "ambroxol_ms1.mgf", "376.9859", "C0-40H0-80N0-10O0-10Br0-3",
                                   "C13H18Br2N2O"},
                      EnvelopeCase{"OmeprazoleSulfurFineStructure", "omeprazole_ms1.mgf", "346.1220",
                                   "C0-100H0-200N0-20O0-40P0-5S0-5", "C17H19N3O3S"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormulaCommand, NeutralMassInCsvAndJson) {
  const CliRun csv = RunCli({"formula", "--mass", "180.0634", "--format", "csv", "--top", "0"});
  EXPECT_EQ(csv.exitStatus, 0);
  EXPECT_EQ(csv.standardOutput, PrintedLines(Direct(180.0634, nullptr, formula::ReportFormat::kCsv, 0)));

  const CliRun json = RunCli({"formula", "--mass", "180.0634", "--format", "json", "--top", "2"});
  EXPECT_EQ(json.exitStatus, 0);
  const QJsonDocument document = QJsonDocument::fromJson(json.standardOutput);
  ASSERT_TRUE(document.isObject());
  const QJsonArray candidates = document[u"candidates"].toArray();
  ASSERT_EQ(candidates.size(), 2);
  EXPECT_EQ(candidates[0][u"formula"].toString(), QStringLiteral("C6H12O6"));
  EXPECT_TRUE(candidates[0][u"isotope_score"].isNull());
  EXPECT_EQ(document[u"tolerance"].toString(), QStringLiteral("5ppm"));
  EXPECT_TRUE(document[u"ion"].isNull());
}

TEST(FormulaCommand, NothingWithinTheToleranceIsTheHeaderAlone) {
  const CliRun run = RunCli({"formula", "--mass", "100.5", "--tolerance", "1ppm", "--elements", "C0-5H0-10"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, PrintedLines({"rank\tformula\tmass\terror_ppm\terror_mda\trdbe\tisotope_score\tscore"}));
}

TEST(FormulaCommand, TheSpectrumEnvelopeScoresTheCandidates) {
  const CliRun run =
      RunCli({"formula", "--mz", "195.0877", "--ion", "[M+H]+", "--spectrum", TestDataPath("caffeine_ms1.mgf")});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  const formula::Envelope envelope{{195.0877, 1000000}, {196.0907, 103000}, {197.0930, 9000}};
  EXPECT_EQ(run.standardOutput, PrintedLines(Direct(195.0877, u"[M+H]+", formula::ReportFormat::kTsv, 20, envelope)));
  const QList<QByteArray> lines = run.standardOutput.split('\n');
  ASSERT_GE(lines.size(), 2);
  const QList<QByteArray> best = lines[1].split('\t');
  ASSERT_EQ(best.size(), 8);
  EXPECT_EQ(best[1], "C8H10N4O2");
  EXPECT_FALSE(best[6].isEmpty());
}

TEST(FormulaCommand, TheFragmentsOfAProductIonSpectrumScoreTheCandidates) {
  // Caffeine's product ions C6H8N3O+ 138.066188, C5H8N3+ 110.071274 and
  // C4H7N2+ 83.060375: H24N2OP2S2, second by its mass alone, holds no carbon,
  // so no fragment is a part of it, and C4H13N5O2P, which reads most of the
  // fragment intensity as parts of its own, takes its place.
  const QStringList query{"formula", "--ion", "[M+H]+", "--tolerance", "10ppm", "--rules", "none", "--top", "2"};
  const CliRun massOnly = RunCli(query + QStringList{"--mz", "195.0877"});
  EXPECT_EQ(massOnly.exitStatus, 0) << massOnly.standardError.toStdString();
  const QList<QByteArray> before = massOnly.standardOutput.trimmed().split('\n');
  ASSERT_EQ(before.size(), 3);
  EXPECT_TRUE(before[2].startsWith("2\tH24N2OP2S2\t")) << before[2].toStdString();

  const CliRun run = RunCli(query + QStringList{"--ms2", TestDataPath("explain_run.mgf"), "--ms2-spectrum",
                                                  "caffeine [M+H]+"});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  const QList<QByteArray> lines = run.standardOutput.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0],
            "rank\tformula\tmass\terror_ppm\terror_mda\trdbe\tisotope_score\tscore\tfragment_score\texplained");
  EXPECT_TRUE(lines[1].startsWith("1\tC8H10N4O2\t194.080376\t0.246\t0.048\t6.0\t\t")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith("\t1.000")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith("2\tC4H13N5O2P\t")) << lines[2].toStdString();
}

TEST(FormulaCommand, TheLibraryNamesTheCompoundsOfEachFormula) {
  // Caffeine and theine are C8H10N4O2; the unnamed metabolite is known by its
  // mass alone, 194.0804, 0.1 ppm from C8H10N4O2's 194.080376.
  const CliRun run = RunCli({"formula", "--mz", "195.0877", "--ion", "[M+H]+", "--top", "2", "--format", "csv",
                             "--library", TestDataPath("compounds_library.tsv")});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  const QList<QByteArray> lines = run.standardOutput.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].endsWith(",score,compounds"));
  EXPECT_TRUE(lines[1].endsWith(",\"caffeine; theine; unnamed metabolite, 194 Da\"")) << lines[1].toStdString();
  // Known by its mass alone, the metabolite is named at every formula within
  // the tolerance of it: C8H18OS2, 194.079908, is 2.5 ppm below it.
  EXPECT_TRUE(lines[2].startsWith("2,C8H18OS2,")) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].endsWith(",-1.259,\"unnamed metabolite, 194 Da\"")) << lines[2].toStdString();
}

// Each mass of a masses file gives the rows of the one-mass run, after the
// mass as written; a mass that no formula fits, a row of empty cells.
TEST(FormulaMassesFile, EachMassGivesTheRowsOfItsOwnRun) {
  const QByteArray masses = "195.0877\t205.0972\n\n  1.5\r\n";
  const CliRun run = RunCli({"formula", "--masses-file", "-", "--ion", "[M+H]+", "--top", "2"}, masses);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  QStringList expected{"query\trank\tformula\tmass\terror_ppm\terror_mda\trdbe\tisotope_score\tscore"};
  for (const auto& [text, value] : {std::pair{"195.0877", 195.0877}, {"205.0972", 205.0972}}) {
    const QStringList rows = Direct(value, u"[M+H]+", formula::ReportFormat::kTsv, 2);
    ASSERT_GE(rows.size(), 2);
    for (qsizetype i = 1; i < rows.size(); ++i) expected << QString::fromLatin1(text) + u'\t' + rows[i];
  }
  expected << "1.5\t\t\t\t\t\t\t\t";
  EXPECT_EQ(run.standardOutput.toStdString(), PrintedLines(expected).toStdString());
  // Caffeine's [M+H]+ (C8H10N4O2, 194.080376) first, tryptophan's
  // (C11H12N2O2, 204.089878) first.
  EXPECT_TRUE(run.standardOutput.contains("\n195.0877\t1\tC8H10N4O2\t194.080376\t"));
  EXPECT_TRUE(run.standardOutput.contains("\n205.0972\t1\tC11H12N2O2\t204.089878\t"));
}

// Masses from 100 to 700 Da in steps of 3.7: four jobs give the bytes of
// one in every format.
TEST(FormulaMassesFile, FourJobsGiveTheBytesOfOne) {
  QByteArray masses;
  for (int i = 0; i < 160; ++i) masses += QByteArray::number(100 + 3.7 * i, 'f', 4) + (i % 7 ? " " : "\n");
  for (const char* format : {"tsv", "csv", "json"}) {
    const QStringList arguments{"formula", "--masses-file", "-", "--top", "3", "--format", format};
    const CliRun one = RunCli(arguments + QStringList{"--jobs", "1"}, masses);
    const CliRun four = RunCli(arguments + QStringList{"--jobs", "4"}, masses);
    EXPECT_EQ(one.exitStatus, 0) << format << one.standardError.toStdString();
    EXPECT_GT(one.standardOutput.count('\n'), 160) << format;
    EXPECT_TRUE(four.standardOutput == one.standardOutput) << format;
  }
  const CliRun json = RunCli({"formula", "--masses-file", "-", "--top", "1", "--format", "json", "--jobs", "4"}, masses);
  const QJsonDocument document = QJsonDocument::fromJson(json.standardOutput);
  ASSERT_TRUE(document.isArray());
  ASSERT_EQ(document.array().size(), 160);
  EXPECT_EQ(document.array()[1].toObject()[u"query"].toString(), "103.7000");
  EXPECT_EQ(document.array()[1].toObject()[u"observed"].toDouble(), 103.7);
}

// Every candidate of each mass: a later mass whose window holds more than
// are listed refuses the run, naming it, with nothing printed, however many
// jobs search.
TEST(FormulaMassesFile, AMassOfTooManyCandidatesRefusesTheRun) {
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    const CliRun run = RunCli({"formula", "--masses-file", "-", "--tolerance", "1000ppm", "--elements",
                               "C0-200H0-400N0-40O0-60", "--rules", "none", "--top", "0", "--jobs", jobs},
                              "180.0634\n194.0804 3000\n342.1162\n");
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(run.standardOutput.isEmpty());
    EXPECT_EQ(run.standardError,
              ErrorLines("formula", {"--top: 0 lists every candidate, at most 100000, and more formulas lie in the "
                                     "window of mass 3 (\"3000\"): give --top N for the best N, a smaller "
                                     "--tolerance or narrower --elements"}));
  }
}

TEST(FormulaMassesFile, EveryMassIsReadBeforeAnyIsSearched) {
  struct Case {
    QByteArray masses;
    QString message;
  };
  const Case cases[] = {{"195.0877 abc 205.0972\n", "--masses-file: standard input: \"abc\" (mass 2) is not a positive number"},
                        {"200\n-5\n", "--masses-file: standard input: \"-5\" (mass 2) is not a positive number"},
                        {"200 nan", "--masses-file: standard input: \"nan\" (mass 2) is not a positive number"},
                        {" \n\t\n", "--masses-file: standard input holds no mass"}};
  for (const Case& c : cases) {
    const CliRun run = RunCli({"formula", "--masses-file", "-"}, c.masses);
    EXPECT_EQ(run.exitStatus, 2) << c.masses.toStdString();
    EXPECT_TRUE(run.standardOutput.isEmpty()) << c.masses.toStdString();
    EXPECT_EQ(run.standardError, ErrorLines("formula", {c.message}));
  }
}

struct RefusalCase {
  const char* name;
  QStringList arguments;
  QString message;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class FormulaCommandRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FormulaCommandRefuses, NamingTheOptionAndTheFault) {
  QStringList arguments{"formula"};
  arguments += GetParam().arguments;
  const CliRun run = RunCli(arguments);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(run.standardOutput.isEmpty());
  EXPECT_EQ(run.standardError, ErrorLines("formula", {GetParam().message}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FormulaCommandRefuses,
    ::testing::Values(
        RefusalCase{"UnknownElement", {"--mass", "200", "--elements", "C0-10Xx0-2"}, "--elements: unknown element \"Xx\""},
        RefusalCase{"BackwardsRange", {"--mass", "200", "--elements", "C0-100H200-0"},
                    "--elements: range of H written backwards: 200-0"},
        RefusalCase{"ToleranceWithoutUnit", {"--mass", "200", "--tolerance", "5"},
                    "--tolerance: The tolerance \"5\" cannot be used: the unit is missing (ppm, Da or mDa)."},
        RefusalCase{"ZeroTolerance", {"--mass", "200", "--tolerance", "0ppm"},
                    "--tolerance: \"0ppm\" allows no error at all; give more than 0"},
        RefusalCase{"NoMass", {"--top", "3"}, "--mass, --mz or --masses-file is needed"},
        RefusalCase{"MassesFileAndMass", {"--masses-file", "m.txt", "--mass", "200"},
                    "--masses-file: and --mass: give one of them, not both"},
        RefusalCase{"MassesFileAndSpectrum", {"--masses-file", "m.txt", "--mz", "195.0877", "--ion", "[M+H]+", "--spectrum", "x.mgf"},
                    "--masses-file: and --mz: give one of them, not both"},
        RefusalCase{"MassesFileAndProductIons", {"--masses-file", "m.txt", "--ion", "[M+H]+", "--ms2", "x.mgf"},
                    "--masses-file: and --ms2: give one of them, not both"},
        RefusalCase{"BothMasses", {"--mass", "200", "--mz", "201", "--ion", "[M+H]+"},
                    "--mass and --mz: give one of them, not both"},
        RefusalCase{"MzWithoutIon", {"--mz", "201"}, "--mz: needs --ion, the ion whose m/z it is"},
        RefusalCase{"MassNotANumber", {"--mass", "abc"}, "--mass: \"abc\" is not a positive number"},
        RefusalCase{"NegativeTop", {"--mass", "200", "--top", "-1"}, "--top: \"-1\" is not a whole number of 0 or more"},
        RefusalCase{"SpectrumWithMass", {"--mass", "200", "--spectrum", "x.mgf"},
                    "--spectrum: needs --mz and --ion: the envelope is found at the ion's m/z"},
        RefusalCase{"IndexWithoutSpectrum", {"--mz", "195.0877", "--ion", "[M+H]+", "--spectrum-index", "2"},
                    "--spectrum-index: goes with --spectrum"},
        RefusalCase{"ProductIonsWithoutIon", {"--ms2", "x.mgf"}, "--ms2: needs --ion, the ion of the precursor"},
        RefusalCase{"ProductIonsOfANeutralMass", {"--mass", "200", "--ms2", "x.mgf"},
                    "--ms2: needs --ion: the fragments are parts of the precursor ion"},
        RefusalCase{"ProductIonSpectrumWithoutProductIons", {"--mz", "195.0877", "--ion", "[M+H]+", "--ms2-spectrum", "2"},
                    "--ms2-spectrum: goes with --ms2"},
        RefusalCase{"ProductIonSpectrumGivenToTheEnvelopesOption", {"--ion", "[M+H]+", "--ms2", "x.mgf", "--spectrum", "2"},
                    "--spectrum: \"2\" is no file: --spectrum is the spectrum of the isotope envelope; the spectrum "
                    "of the --ms2 file is chosen with --ms2-spectrum"},
        RefusalCase{"LossesWithoutProductIons", {"--mz", "195.0877", "--ion", "[M+H]+", "--losses", "l.txt"},
                    "--losses: goes with --ms2"},
        RefusalCase{"EveryCandidateOfAWideWindow",
                    {"--mass", "3000", "--tolerance", "1000ppm", "--elements", "C0-200H0-400N0-40O0-60", "--rules",
                     "none", "--top", "0"},
                    "--top: 0 lists every candidate, at most 100000, and more formulas lie in the window: give "
                    "--top N for the best N, a smaller --tolerance or narrower --elements"}),
    [](const auto& info) { return std::string(info.param.name); });

// Words outside a fixed set are usage errors of the parser, with the pointer
// to the help after them.
TEST(FormulaCommand, RulesAndFormatTakeTheirWordsOnly) {
  for (const auto& [option, word, set] : {std::tuple{"--rules", "silver", "{golden,valence,none}"},
                                          std::tuple{"--format", "xml", "{tsv,csv,json}"}}) {
    const CliRun run = RunCli({"formula", "--mass", "200", option, word});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(run.standardOutput.isEmpty());
    EXPECT_TRUE(run.standardError.startsWith(QByteArray("velmora-cli: formula: ") + option + ": " + word + " not in " + set + "\n"))
        << run.standardError.toStdString();
  }
}

TEST(FormulaCommand, ASpectrumWithoutTheIonIsRefusedWithItsPlace) {
  const QString file = TestDataPath("caffeine_ms1.mgf");
  const CliRun run = RunCli({"formula", "--mz", "195.0877", "--ion", "[M+H]+", "--spectrum", file, "--spectrum-index", "2"});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(run.standardOutput.isEmpty());
  EXPECT_TRUE(run.standardError.contains("--spectrum: ")) << run.standardError.toStdString();
  EXPECT_TRUE(run.standardError.contains("no peak within 5ppm of m/z 195.0877")) << run.standardError.toStdString();
  const CliRun missing = RunCli({"formula", "--mz", "195.0877", "--ion", "[M+H]+", "--spectrum", file + ".absent"});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_TRUE(missing.standardError.contains("caffeine_ms1.mgf.absent")) << missing.standardError.toStdString();
}

// explain --formulas: each hypothesis of the JSON output carries its
// formula candidates, scored by the envelope of its strongest ion.
TEST(ExplainFormulas, EachHypothesisGetsItsCandidates) {
  const CliRun run = RunCli({"explain", TestDataPath("caffeine_ms1.mgf"), "--mode", "positive", "--spectrum", "1",
                             "--format", "json", "--formulas", "2"});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  const QJsonDocument document = QJsonDocument::fromJson(run.standardOutput);
  const QJsonArray hypotheses = document[u"spectra"][0][u"hypotheses"].toArray();
  ASSERT_FALSE(hypotheses.isEmpty()) << run.standardOutput.toStdString();
  EXPECT_NEAR(hypotheses[0][u"neutral_mass"].toDouble(), 194.0804, 0.001);
  for (const QJsonValue& hypothesis : hypotheses) EXPECT_LE(hypothesis[u"formulas"].toArray().size(), 2);
  const QJsonArray formulas = hypotheses[0][u"formulas"].toArray();
  ASSERT_EQ(formulas.size(), 2);
  EXPECT_EQ(formulas[0][u"formula"].toString(), QStringLiteral("C8H10N4O2"));
  EXPECT_EQ(formulas[0][u"rank"].toInt(), 1);
  EXPECT_FALSE(formulas[0][u"isotope_score"].isNull());

  const CliRun without = RunCli({"explain", TestDataPath("caffeine_ms1.mgf"), "--mode", "positive", "--format", "json"});
  EXPECT_FALSE(QJsonDocument::fromJson(without.standardOutput)[u"spectra"][0][u"hypotheses"][0].toObject().contains(u"formulas"));
}

// In TSV and CSV each row of a hypothesis gives its candidates and their
// scores, the very ones of the JSON answer.
TEST(ExplainFormulas, InTheTableColumnsAsInJson) {
  const QStringList query{"explain", TestDataPath("caffeine_ms1.mgf"), "--mode", "positive", "--formulas", "2",
                          "--top", "1", "--spectrum", "1"};
  const CliRun json = RunCli(query + QStringList{"--format", "json"});
  ASSERT_EQ(json.exitStatus, 0) << json.standardError.toStdString();
  const QJsonArray formulas =
      QJsonDocument::fromJson(json.standardOutput)[u"spectra"][0][u"hypotheses"][0][u"formulas"].toArray();
  ASSERT_EQ(formulas.size(), 2);
  const QString names = formulas[0][u"formula"].toString() + "; " + formulas[1][u"formula"].toString();
  const QString scores = QString::number(formulas[0][u"score"].toDouble(), 'f', 3) + "; " +
                         QString::number(formulas[1][u"score"].toDouble(), 'f', 3);
  EXPECT_TRUE(names.startsWith("C8H10N4O2; "));
  for (const char* format : {"tsv", "csv"}) {
    SCOPED_TRACE(format);
    const bool csv = QByteArray(format) == "csv";
    const CliRun run = RunCli(query + QStringList{"--format", format});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
    const QList<QByteArray> lines = run.standardOutput.trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(csv ? ",loss,formula,formula_score" : "\tloss\tformula\tformula_score"));
    const QByteArray ending = (csv ? "," : "\t") + names.toUtf8() + (csv ? "," : "\t") + scores.toUtf8();
    for (qsizetype i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].endsWith(ending)) << lines[i].toStdString();
  }
}

}  // namespace
}  // namespace velmora::cli::testing
