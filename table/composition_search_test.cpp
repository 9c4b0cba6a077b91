#include "composition_search.h"

#include "composition_search_reference.h"
#include "message_texts.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <csignal>
#include <sys/resource.h>
#include <random>
#include <string>
#include <vector>

namespace velmora {
namespace {

using testing::ReferenceOutcome;
using testing::ReferenceSearch;

struct CollectingSink : CompositionSink {
  void ResultLine(QByteArrayView line) override { resultFile.append(line); }
  void OutputLine(QStringView line) override { output.append(line); }
  QByteArray resultFile;
  QString output;
};

// Takes the output lines as UTF-8, as the command line does.
struct Utf8CollectingSink : CollectingSink {
  bool TakesUtf8Output() const override { return true; }
  void OutputLine(QStringView) override { ADD_FAILURE() << "a UTF-8 sink gets no text lines"; }
  void OutputLineUtf8(QByteArrayView line) override { outputUtf8.append(line); }
  QByteArray outputUtf8;
};

// Takes the output lines in blocks, as the command line does, and the
// result lines only when asked to.
struct BlockCollectingSink : CompositionSink {
  explicit BlockCollectingSink(bool takesResultLines = true) : takesResultLines(takesResultLines) {}
  void ResultLine(QByteArrayView line) override {
    if (!takesResultLines) ADD_FAILURE() << "a sink that takes no result line gets one";
    resultFile.append(line);
  }
  void OutputLine(QStringView) override { ADD_FAILURE() << "a block sink gets no text lines"; }
  void OutputLineUtf8(QByteArrayView) override { ADD_FAILURE() << "a block sink gets no single lines"; }
  bool TakesOutputBlocks() const override { return true; }
  void OutputBlock(QByteArrayView lines) override {
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.endsWith('\n')) << "a block ends with a whole line";
    blockSizes.push_back(static_cast<std::size_t>(lines.size()));
    output.append(lines);
  }
  void OutputDue() override { dueAt.push_back(output.size()); }
  bool TakesResultLines() const override { return takesResultLines; }
  bool takesResultLines;
  QByteArray resultFile;
  QByteArray output;
  std::vector<std::size_t> blockSizes;
  std::vector<qsizetype> dueAt;  // the bytes of output when each OutputDue came
};

// The listed lines as standard output has them: UTF-8, LF line ends.
QByteArray WithLineFeeds(const QString& lines) {
  QByteArray bytes = lines.toUtf8();
  bytes.replace("\r\n", "\n");
  return bytes;
}

AdductSpecies Species(const char* name, int charge, int minCount, int maxCount, int mass) {
  return AdductSpecies{QString::fromUtf8(name), static_cast<std::int16_t>(charge), static_cast<std::int16_t>(minCount),
                       static_cast<std::int16_t>(maxCount), static_cast<std::int16_t>(mass)};
}

// Row 0 as the loader makes it: the molecule, counts 1 to maxM.
SpeciesTable Table(int moleculeMass, int maxM, std::vector<AdductSpecies> adducts) {
  SpeciesTable table;
  table.rows.push_back(Species("M", 0, 1, maxM, moleculeMass));
  for (AdductSpecies& species : adducts) table.rows.push_back(std::move(species));
  return table;
}

struct EngineOutcome {
  SearchSummary summary;
  QByteArray resultFile;
  QString output;
};

EngineOutcome RunEngine(const SpeciesTable& table, const QString& adduct, const QString& charge,
                        const QString& maxType, const SearchOptions& options = {}) {
  CollectingSink sink;
  Expected<SearchSummary> summary = SearchCompositions(table, adduct, charge, maxType, sink, options);
  EXPECT_TRUE(summary.ok()) << (summary.ok() ? std::string() : summary.message().toStdString());
  return {summary.ok() ? *summary : SearchSummary{}, sink.resultFile, sink.output};
}

QByteArray Encoded(const QString& text) {
  QStringEncoder encoder(QStringConverter::System);
  return encoder.encode(text);
}

// --- the worked examples and the edge cases, against both searches -------

struct SearchCase {
  const char* name;
  SpeciesTable table;
  QString adductIon;
  QString chargeNum;
  QString maxType;
  QString resultFile;  // as text; compared after encoding
  QString output;
  std::int64_t resultCount;
};

void PrintTo(const SearchCase& searchCase, std::ostream* os) { *os << searchCase.name; }

SpeciesTable NaH() { return Table(300, 2, {Species("Na", 1, 0, 1, 23), Species("H", 1, 0, 1, 1)}); }

const SearchCase kSearchCases[] = {
    {"PositiveNaAndH", NaH(), "323 301", "1", "3", "1M\t1Na\t0H\r\n1M\t0Na\t1H\r\n",
     "323 [1M+1Na]+1\r\n301 [1M+1H]+1\r\n", 2},
    {"TypeLimitZeroListsNothingButWritesBoth", NaH(), "323 301", "1", "0", "1M\t1Na\t0H\r\n1M\t0Na\t1H\r\n", "", 0},
    {"NegativeH", Table(300, 2, {Species("H", 1, -1, 0, 1)}), "299", "-1", "3", "1M\t-1H\r\n",
     "299 [1M--1H]--1\r\n", 1},
    {"NegativeCl", Table(300, 2, {Species("Cl", -1, 0, 1, 35)}), "335", "-1", "3", "1M\t1Cl\r\n",
     "335 [1M+1Cl]--1\r\n", 1},
    {"EmptyCountRange", Table(300, 2, {Species("Na", 1, 1, 0, 23)}), "323 301", "1", "3", "", "", 0},
    {"MaxMBelowOne", Table(300, 0, {Species("Na", 1, 0, 1, 23)}), "323 300", "1", "3", "", "", 0},
    {"MoleculeAlone", Table(300, 2, {}), "300 600", "0", "3", "2M\r\n1M\r\n", "600 [2M]+0\r\n300 [1M]+0\r\n", 2},
    {"EmptyObservedText", NaH(), "", "1", "3", "", "", 0},
    {"RepeatedPieceListsTwice", NaH(), "323 323", "1", "3", "1M\t1Na\t0H\r\n1M\t1Na\t0H\r\n",
     "323 [1M+1Na]+1\r\n323 [1M+1Na]+1\r\n", 2},
    {"EmptyPieceFitsMassZero", Table(1, 1, {Species("X", 0, -1, 0, 1)}), " 1", "", "3", "1M\t0X\r\n1M\t-1X\r\n",
     "1 [1M]+0\r\n [1M--1X]+0\r\n", 2},
    {"TwoBlanksBetweenMasses", NaH(), "323  301", "1", "3", "1M\t1Na\t0H\r\n1M\t0Na\t1H\r\n",
     "323 [1M+1Na]+1\r\n301 [1M+1H]+1\r\n", 2},
    {"WholeValuedPieceKeepsItsText", NaH(), "323.0 323.5", "1", "3", "1M\t1Na\t0H\r\n", "323.0 [1M+1Na]+1\r\n", 1},
    {"ZeroToZeroRowIsNoSpecies", Table(300, 1, {Species("Na", 1, 0, 1, 23), Species("K", 1, 0, 0, 39)}), "323", "1",
     "1", "1M\t1Na\t0K\r\n", "323 [1M+1Na]+1\r\n", 1},
    {"NegativeCountIsASpecies", Table(300, 1, {Species("H", 1, -1, 0, 1)}), "299", "-1", "0", "1M\t-1H\r\n", "", 0},
    {"ChargeTextNotANumberReadsZero", Table(300, 1, {Species("H", 1, -1, 1, 1), Species("H2O", 0, 0, 1, 18)}),
     "318 300", "abc", "3", "1M\t0H\t1H2O\r\n1M\t0H\t0H2O\r\n", "318 [1M+1H2O]+0\r\n300 [1M]+0\r\n", 2},
    {"NamesInTheLocaleEncoding", Table(300, 1, {Species("钠 Na", 1, 0, 1, 23)}), "323", "1", "3",
     "1M\t1钠 Na\r\n", "323 [1M+1钠 Na]+1\r\n", 1},
    {"FractionalChargeNeverFits", NaH(), "323 301", "1.5", "3", "", "", 0},
    {"FractionalTypeLimit", Table(300, 1, {Species("Na", 1, 0, 1, 23), Species("H2O", 0, 0, 1, 18)}), "341 323", "1",
     "1.5", "1M\t1Na\t1H2O\r\n1M\t1Na\t0H2O\r\n", "323 [1M+1Na]+1\r\n", 1},
    {"ChargeSumBeyondSixteenBits", Table(30000, 1, {Species("A", 32767, 0, 2, 0)}), "30000", "65534", "3",
     "1M\t2A\r\n", "30000 [1M+2A]+65534\r\n", 1},
    {"MassSumBeyondThirtyTwoBits",
     Table(32767, 32767, {Species("A", 0, 32767, 32767, 32767), Species("B", 0, 32767, 32767, 32767)}), "3221028867",
     "0", "3", "32767M\t32767A\t32767B\r\n", "3221028867 [32767M+32767A+32767B]+0\r\n", 1},
};

class SearchExample : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchExample, EngineGivesTheLinesOfTheEnumeration) {
  const SearchCase& c = GetParam();
  const EngineOutcome engine = RunEngine(c.table, c.adductIon, c.chargeNum, c.maxType);
  EXPECT_EQ(engine.resultFile, Encoded(c.resultFile));
  EXPECT_EQ(engine.output, c.output);
  EXPECT_EQ(engine.summary.resultCount, c.resultCount);
  EXPECT_FALSE(engine.summary.stopped);
}

TEST_P(SearchExample, Utf8SinkGetsTheSameLinesAsBytes) {
  const SearchCase& c = GetParam();
  Utf8CollectingSink sink;
  ASSERT_TRUE(SearchCompositions(c.table, c.adductIon, c.chargeNum, c.maxType, sink).ok());
  EXPECT_EQ(sink.resultFile, Encoded(c.resultFile));
  EXPECT_EQ(sink.outputUtf8, c.output.toUtf8());
}

TEST_P(SearchExample, BlockSinkGetsTheSameLinesWithLineFeeds) {
  const SearchCase& c = GetParam();
  for (const bool takesResultLines : {true, false}) {
    SCOPED_TRACE(takesResultLines ? "with result lines" : "without result lines");
    BlockCollectingSink sink(takesResultLines);
    const Expected<SearchSummary> summary = SearchCompositions(c.table, c.adductIon, c.chargeNum, c.maxType, sink);
    ASSERT_TRUE(summary.ok());
    EXPECT_EQ(sink.resultFile, takesResultLines ? Encoded(c.resultFile) : QByteArray());
    EXPECT_EQ(sink.output, WithLineFeeds(c.output));
    EXPECT_EQ(summary->resultCount, c.resultCount);
    // Counted all the same.
    EXPECT_EQ(summary->fitCount, c.resultFile.count(u'\n'));
  }
}

TEST_P(SearchExample, ReferenceGivesTheSameLines) {
  const SearchCase& c = GetParam();
  const ReferenceOutcome reference = ReferenceSearch(c.table, c.adductIon, c.chargeNum, c.maxType);
  EXPECT_EQ(reference.resultFile, Encoded(c.resultFile));
  EXPECT_EQ(reference.output, c.output);
  EXPECT_EQ(reference.resultCount, c.resultCount);
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchExample, ::testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SearchStatus, StatusTextHasABlankForTheSign) {
  EXPECT_EQ(StatusText(2), QStringLiteral(" 2 results!"));
  EXPECT_EQ(StatusText(1), QStringLiteral(" 1 results!"));
  EXPECT_EQ(StatusText(0), QStringLiteral(" 0 results!"));
  EXPECT_EQ(StatusText(3000000000), QStringLiteral(" 3000000000 results!"));
}

// The composition text of a listed fit, from tables whose rows each allow a
// single count, so that the one composition is the one shown.
struct CompositionCase {
  const char* name;
  std::vector<AdductSpecies> rows;  // row 0 first
  QString adductIon;
  QString chargeNum;
  QString output;
};
void PrintTo(const CompositionCase& c, std::ostream* out) { *out << c.name; }

const CompositionCase kCompositionCases[] = {
    {"ZeroCountsLeftOut", {Species("M", 0, 1, 1, 300), Species("Na", 1, 0, 0, 23), Species("H", 1, 1, 1, 1)}, "301",
     "1", "301 [1M+1H]+1\r\n"},
    {"NegativeCountAndCharge", {Species("M", 0, 1, 1, 300), Species("H", 1, -1, -1, 1)}, "299", "-1",
     "299 [1M--1H]--1\r\n"},
    {"MoleculeAlone", {Species("M", 0, 2, 2, 300)}, "600", "0", "600 [2M]+0\r\n"},
    {"RowZeroAlwaysShown", {Species("M", 0, 0, 0, 300), Species("Na", 1, 1, 1, 23)}, "23", "1", "23 [0M+1Na]+1\r\n"},
    {"ChargeSumInFull",
     {Species("M", 0, 1, 1, 300), Species("A", -32000, 2, 2, 1), Species("B", 2000, -3, -3, 1)}, "299", "-70000",
     "299 [1M+2A--3B]--70000\r\n"},
};

class CompositionText : public ::testing::TestWithParam<CompositionCase> {};

TEST_P(CompositionText, EngineShowsTheTermsAndTheChargeSum) {
  const CompositionCase& c = GetParam();
  const EngineOutcome engine = RunEngine(SpeciesTable{c.rows}, c.adductIon, c.chargeNum, "3");
  EXPECT_EQ(engine.output, c.output);
}

TEST_P(CompositionText, ReferenceShowsTheSame) {
  const CompositionCase& c = GetParam();
  EXPECT_EQ(ReferenceSearch(SpeciesTable{c.rows}, c.adductIon, c.chargeNum, "3").output, c.output);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompositionText, ::testing::ValuesIn(kCompositionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- texts that cannot be read ------------------------------------------

struct FailureCase {
  const char* name;
  QString adductIon;
  QString chargeNum;
  QString maxType;
  QString message;
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

const FailureCase kFailureCases[] = {
    {"ObservedMassBeyondDoubleRange", "323 1e999", "1", "3", NumberFailureMessage("txtAdductIon", "1e999")},
    {"ChargeNumberBeyondDoubleRange", "323", "-1e400", "3", NumberFailureMessage("txtChargeNum", "-1e400")},
    {"TypeLimitBeyondDoubleRange", "323", "1", "9e9999", NumberFailureMessage("txtMaxType", "9e9999")},
};

class SearchFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SearchFailure, NamesTheBoxAndWritesNothing) {
  const FailureCase& c = GetParam();
  CollectingSink sink;
  const Expected<SearchSummary> summary = SearchCompositions(NaH(), c.adductIon, c.chargeNum, c.maxType, sink);
  ASSERT_FALSE(summary.ok());
  EXPECT_EQ(summary.message(), c.message);
  EXPECT_TRUE(sink.resultFile.isEmpty());
  EXPECT_TRUE(sink.output.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SearchInputsReading, SplitsAtEveryBlank) {
  const Expected<SearchInputs> inputs = ReadSearchInputs(u" 323  3e2 x", u"-1", u"2.5");
  ASSERT_TRUE(inputs.ok());
  QStringList texts;
  std::vector<double> values;
  for (std::size_t i = 0; i < inputs->pieces.size(); ++i) {
    texts.append(inputs->PieceText(i).toString());
    values.push_back(inputs->pieces[i].value);
  }
  EXPECT_EQ(texts, QStringList({"", "323", "", "3e2", "x"}));
  EXPECT_EQ(values, (std::vector<double>{0, 323, 0, 300, 0}));
  EXPECT_EQ(inputs->chargeNumber, -1);
  EXPECT_EQ(inputs->typeLimit, 2.5);
}

// --- the engine against the reference on random tables -------------------

// Tables of up to six rows with small count boxes: negative counts, empty
// ranges, zero masses, charges of either sign; observed texts with repeats,
// fractions, empty pieces and masses that some composition reaches.
struct RandomCase {
  SpeciesTable table;
  QString adductIon;
  QString chargeNum;
  QString maxType;
};

RandomCase MakeRandomCase(std::mt19937& random) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  static const char* const kNames[] = {"Na", "H", "K", "Cl", "H2O", "CH3CN", "X", ""};
  RandomCase c;
  const int rows = uniform(0, 5);
  std::int64_t box = 1;
  auto addRow = [&](AdductSpecies species) {
    const std::int64_t span = std::max(0, species.maxCount - species.minCount + 1);
    box *= std::max<std::int64_t>(span, 1);
    c.table.rows.push_back(std::move(species));
  };
  if (uniform(0, 9) == 0) {
    addRow(Species("M", uniform(-1, 1), uniform(-1, 1), uniform(-1, 3), uniform(-20, 60)));
  } else {
    addRow(Species("M", 0, 1, uniform(0, 9) == 0 ? 0 : uniform(1, 3), uniform(-5, 60)));
  }
  for (int r = 0; r < rows && box < 4000; ++r) {
    const int lo = uniform(-3, 2);
    const int hi = uniform(0, 24) == 0 ? lo - 1 : lo + uniform(0, 3);
    const int mass = uniform(0, 4) == 0 ? 0 : uniform(-5, 40);
    addRow(Species(kNames[uniform(0, 7)], uniform(0, 2) == 0 ? 0 : uniform(-2, 2), lo, hi, mass));
  }

  // Masses that compositions of the table make, and the charge of the first.
  std::int64_t firstCharge = 0;
  auto compositionMass = [&](bool first = false) {
    std::int64_t mass = 0, charge = 0;
    for (const AdductSpecies& species : c.table.rows) {
      const int count = species.minCount <= species.maxCount ? uniform(species.minCount, species.maxCount) : 0;
      mass += std::int64_t{species.mass} * count;
      charge += std::int64_t{species.charge} * count;
    }
    if (first) firstCharge = charge;
    return mass;
  };
  QStringList pieces;
  const int pieceCount = uniform(0, 8);
  if (pieceCount > 0) pieces.append(QString::number(compositionMass(true)));
  for (int i = 1; i < pieceCount; ++i) {
    switch (uniform(0, 9)) {
      case 0: pieces.append(QString()); break;
      case 1: pieces.append(QStringLiteral("x")); break;
      case 2: pieces.append(QString::number(uniform(-10, 150)) + QStringLiteral(".5")); break;
      case 3: pieces.append(QString::number(compositionMass()) + QStringLiteral(".0")); break;
      case 4: if (!pieces.isEmpty()) { pieces.append(pieces.back()); break; } [[fallthrough]];
      default: pieces.append(QString::number(compositionMass()));
    }
  }
  c.adductIon = pieces.join(u' ');
  static const char* const kCharges[] = {"1", "-1", "0", "", "2", "-2", "1.5", "abc", "+1", " 1", "3"};
  c.chargeNum = uniform(0, 2) != 0 ? QString::number(firstCharge) : QString::fromUtf8(kCharges[uniform(0, 10)]);
  static const char* const kTypeLimits[] = {"3", "0", "1", "2.5", "-1", "", "10", "1e300"};
  c.maxType = QString::fromUtf8(kTypeLimits[uniform(0, 7)]);
  return c;
}

std::string Describe(const RandomCase& c) {
  std::string text = "observed \"" + c.adductIon.toStdString() + "\" charge \"" + c.chargeNum.toStdString() +
                     "\" type limit \"" + c.maxType.toStdString() + "\"; rows:";
  for (const AdductSpecies& s : c.table.rows) {
    text += " [" + s.name.toStdString() + " q" + std::to_string(s.charge) + " " + std::to_string(s.minCount) + ".." +
            std::to_string(s.maxCount) + " m" + std::to_string(s.mass) + "]";
  }
  return text;
}

TEST(SearchDifferential, EngineMatchesTheReferenceOnRandomTables) {
  // Whole tables, none, and the trailing rows only, each with exact
  // projections, coarse ones in buckets, or none: every way the engine can
  // prune must give the reference's bytes in the reference's order.
  struct Budgets {
    std::size_t table;
    std::size_t projection;
  };
  const Budgets budgets[] = {{kDefaultTableBudgetBytes, kDefaultProjectionBudgetBytes},
                             {0, 0},
                             {96, 0},
                             {0, kDefaultProjectionBudgetBytes},
                             {96, 400},
                             {0, 240}};
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    std::mt19937 random(seed);
    const RandomCase c = MakeRandomCase(random);
    const ReferenceOutcome reference = ReferenceSearch(c.table, c.adductIon, c.chargeNum, c.maxType);
    for (const Budgets& budget : budgets) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " budgets " + std::to_string(budget.table) + " and " +
                   std::to_string(budget.projection) + ": " + Describe(c));
      SearchOptions options;
      options.tableBudgetBytes = budget.table;
      options.projectionBudgetBytes = budget.projection;
      const EngineOutcome engine = RunEngine(c.table, c.adductIon, c.chargeNum, c.maxType, options);
      ASSERT_EQ(engine.resultFile, reference.resultFile);
      ASSERT_EQ(engine.output, reference.output);
      ASSERT_EQ(engine.summary.resultCount, reference.resultCount);
      ASSERT_LE(engine.summary.compositionsCompleted, reference.compositions);
    }
    Utf8CollectingSink utf8;
    ASSERT_TRUE(SearchCompositions(c.table, c.adductIon, c.chargeNum, c.maxType, utf8).ok());
    ASSERT_EQ(utf8.outputUtf8, reference.output.toUtf8()) << "seed " << seed << ": " << Describe(c);
    BlockCollectingSink blocks(seed % 2 == 0);
    ASSERT_TRUE(SearchCompositions(c.table, c.adductIon, c.chargeNum, c.maxType, blocks).ok());
    ASSERT_EQ(blocks.output, WithLineFeeds(reference.output)) << "seed " << seed << ": " << Describe(c);
    if (blocks.takesResultLines) {
      ASSERT_EQ(blocks.resultFile, reference.resultFile) << "seed " << seed;
    }
  }
}

// More listed lines than one block holds: whole lines in every block, each
// block handed over once it reaches the block size, in order.
TEST(SearchBlocks, ALongListingComesInBlocksOfWholeLines) {
  // Long names make long lines: a few thousand fill a block.
  const SpeciesTable table = Table(100, 1, {Species("AlphaAlphaAlphaAlpha", 0, 0, 8, 1),
                                            Species("BetaBetaBetaBetaBeta", 0, 0, 8, 1),
                                            Species("GammaGammaGammaGamma", 0, 0, 8, 1),
                                            Species("DeltaDeltaDeltaDelta", 0, 0, 8, 1)});
  QStringList masses;
  for (int mass = 100; mass <= 132; ++mass) masses.append(QString::number(mass));
  const QString observed = masses.join(u' ');
  const ReferenceOutcome reference = ReferenceSearch(table, observed, "0", "99");
  ASSERT_EQ(reference.resultCount, 9 * 9 * 9 * 9);
  BlockCollectingSink sink(false);
  SearchOptions options;
  options.outputWait = std::chrono::hours(1);  // no block is handed on for its wait
  ASSERT_TRUE(SearchCompositions(table, observed, u"0", u"99", sink, options).ok());
  EXPECT_EQ(sink.output, WithLineFeeds(reference.output));
  EXPECT_TRUE(sink.dueAt.empty());
  ASSERT_GE(sink.blockSizes.size(), 2U);
  for (std::size_t i = 0; i + 1 < sink.blockSizes.size(); ++i) {
    EXPECT_GE(sink.blockSizes[i], CompositionSink::kOutputBlockBytes) << "block " << i;
    EXPECT_LT(sink.blockSizes[i], CompositionSink::kOutputBlockBytes + 128) << "block " << i;
  }
}

// Several threads walking chunks of the counts give the bytes of one walk,
// also where a limit on the fits cuts the lines short.
struct ChunkedCase {
  const char* name;
  SpeciesTable table;
  QString adductIon;
  QString maxType;
  std::optional<std::int64_t> maxFits;
  bool resultLines = true;
};
void PrintTo(const ChunkedCase& c, std::ostream* os) { *os << c.name; }

SpeciesTable DenseTable() {
  return Table(100, 1, {Species("A", 0, 0, 8, 1), Species("B", 0, 0, 8, 1), Species("C", 0, 0, 8, 1),
                        Species("D", 0, 0, 8, 1)});
}
// Row 0 alone wide enough to be cut into ranges of counts.
SpeciesTable WideFirstRow() {
  return Table(1, 3000, {Species("A", 0, -2, 2, 1), Species("B", 0, 0, 3, 2)});
}
QString Masses(int from, int to, const char* extra = "") {
  QStringList texts;
  for (int mass = from; mass <= to; ++mass) texts.append(QString::number(mass));
  return texts.join(u' ') + QString::fromUtf8(extra);
}

const ChunkedCase kChunkedCases[] = {
    {"DenseEveryFit", DenseTable(), Masses(100, 132), "99", std::nullopt},
    {"DenseWithoutResultLines", DenseTable(), Masses(100, 132), "99", std::nullopt, false},
    {"DenseSomeListed", DenseTable(), Masses(100, 132), "2", std::nullopt},
    {"RepeatedPieces", DenseTable(), Masses(100, 132, " 116 116"), "99", std::nullopt},
    {"NoFitAllowed", DenseTable(), Masses(100, 132), "99", 0},
    {"OneFit", DenseTable(), Masses(100, 132), "99", 1},
    {"FitsOfSeveralChunks", DenseTable(), Masses(100, 132), "99", 3777},
    {"AllButOneFit", DenseTable(), Masses(100, 132), "99", 6560},
    {"ExactlyTheFits", DenseTable(), Masses(100, 132), "99", 6561},
    {"BetweenTwoLinesOfOneComposition", DenseTable(), Masses(100, 132, " 116"), "99", 2000},
    {"WideFirstRowSparse", WideFirstRow(), "17 1500 2999 3001", "99", std::nullopt},
    {"WideFirstRowCut", WideFirstRow(), Masses(1, 3010), "99", 10000},
};

class SearchInChunks : public ::testing::TestWithParam<ChunkedCase> {};

TEST_P(SearchInChunks, GiveTheLinesOfOneWalk) {
  const ChunkedCase& c = GetParam();
  auto run = [&c](int workers, BlockCollectingSink& sink, std::size_t partBytes = std::size_t{4} << 20) {
    SearchOptions options;
    options.maxFits = c.maxFits;
    options.workers = workers;
    options.workersAfter = std::chrono::milliseconds(0);  // the threads from the first chunk on
    options.workerPartBytes = partBytes;
    const Expected<SearchSummary> summary = SearchCompositions(c.table, c.adductIon, u"0", c.maxType, sink, options);
    EXPECT_TRUE(summary.ok());
    return summary.ok() ? *summary : SearchSummary{};
  };
  BlockCollectingSink alone(c.resultLines);
  const SearchSummary one = run(1, alone);
  ASSERT_TRUE(one.fitCount > 0 || one.overLimit);
  for (const int workers : {2, 5}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    BlockCollectingSink chunked(c.resultLines);
    const SearchSummary several = run(workers, chunked);
    EXPECT_EQ(chunked.output, alone.output);
    EXPECT_EQ(chunked.resultFile, alone.resultFile);
    EXPECT_EQ(several.fitCount, one.fitCount);
    EXPECT_EQ(several.resultCount, one.resultCount);
    EXPECT_EQ(several.overLimit, one.overLimit);
    EXPECT_EQ(several.stopped, one.stopped);
    // Walked by the other threads, not on the search's own.
    if (!one.overLimit) {
      EXPECT_GT(several.workedChunks, 2);
    }
    // Parts of more than a few lines walked again on the search's thread.
    BlockCollectingSink small(c.resultLines);
    const SearchSummary cut = run(workers, small, 300);
    EXPECT_EQ(small.output, alone.output);
    EXPECT_EQ(small.resultFile, alone.resultFile);
    EXPECT_EQ(cut.fitCount, one.fitCount);
    EXPECT_EQ(cut.overLimit, one.overLimit);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchInChunks, ::testing::ValuesIn(kChunkedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines that wait in a block not yet full are handed on all the same once
// they have waited outputWait (here none: at every check that finds lines
// waiting since the one before), the sink told they are due, on one thread
// and on several; the lines and their order stay those of one walk.
struct OutputWaitCase {
  const char* name;
  int workers;
};
void PrintTo(const OutputWaitCase& c, std::ostream* os) { *os << c.name; }

class SearchOutputWait : public ::testing::TestWithParam<OutputWaitCase> {};

TEST_P(SearchOutputWait, HandsOnWaitingLinesBeforeTheEnd) {
  const SpeciesTable table = DenseTable();
  const QString masses = Masses(100, 132);
  BlockCollectingSink alone;
  ASSERT_TRUE(SearchCompositions(table, masses, u"0", u"99", alone).ok());
  // 6561 lines of about 20 bytes: far less than one block.
  ASSERT_LT(alone.output.size(), static_cast<qsizetype>(CompositionSink::kOutputBlockBytes));
  SearchOptions options;
  options.outputWait = std::chrono::milliseconds(0);
  options.workers = GetParam().workers;
  options.workersAfter = std::chrono::milliseconds(0);
  BlockCollectingSink waited;
  ASSERT_TRUE(SearchCompositions(table, masses, u"0", u"99", waited, options).ok());
  EXPECT_EQ(waited.output, alone.output);
  EXPECT_EQ(waited.resultFile, alone.resultFile);
  ASSERT_FALSE(waited.dueAt.empty());
  EXPECT_GT(waited.dueAt.front(), 0);
  EXPECT_LT(waited.dueAt.front(), alone.output.size());
  EXPECT_GE(waited.blockSizes.size(), 2U);
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchOutputWait,
                         ::testing::Values(OutputWaitCase{"OneThread", 1}, OutputWaitCase{"ThreeThreads", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SearchInChunks, RandomTablesGiveTheLinesOfOneWalk) {
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 random(seed);
    const RandomCase c = MakeRandomCase(random);
    BlockCollectingSink alone;
    ASSERT_TRUE(SearchCompositions(c.table, c.adductIon, c.chargeNum, c.maxType, alone).ok());
    SearchOptions options;
    options.workers = 3;
    options.workersAfter = std::chrono::milliseconds(0);
    if (seed % 2 == 0) options.workerPartBytes = 100;
    if (seed % 3 == 0) options.maxFits = static_cast<std::int64_t>(seed % 7);
    BlockCollectingSink limited;
    if (options.maxFits) {
      SearchOptions one;
      one.maxFits = options.maxFits;
      ASSERT_TRUE(SearchCompositions(c.table, c.adductIon, c.chargeNum, c.maxType, limited, one).ok());
    }
    BlockCollectingSink chunked;
    ASSERT_TRUE(SearchCompositions(c.table, c.adductIon, c.chargeNum, c.maxType, chunked, options).ok());
    const BlockCollectingSink& expected = options.maxFits ? limited : alone;
    ASSERT_EQ(chunked.output, expected.output) << "seed " << seed << ": " << Describe(c);
    ASSERT_EQ(chunked.resultFile, expected.resultFile) << "seed " << seed << ": " << Describe(c);
  }
}

// A limit on the fits ends the search at the first result line beyond it,
// even between the lines of one composition that fits two pieces; the
// listed lines are those of the fits before it.
struct FitLimitCase {
  const char* name;
  std::int64_t maxFits;
  int resultLines;  // of the unlimited run, kept
  int outputLines;
  bool overLimit;
};
void PrintTo(const FitLimitCase& c, std::ostream* os) { *os << c.name; }

class SearchFitLimit : public ::testing::TestWithParam<FitLimitCase> {};

QByteArray FirstLines(const QByteArray& lines, int count) {
  qsizetype end = 0;
  for (int i = 0; i < count; ++i) end = lines.indexOf('\n', end) + 1;
  return lines.first(end);
}

TEST_P(SearchFitLimit, StopsBeforeTheFirstFitBeyondIt) {
  const FitLimitCase& c = GetParam();
  // 1M+1Na fits both pieces 323, then 1M+1H fits 301.
  const QByteArray resultFile = Encoded(QStringLiteral("1M\t1Na\t0H\r\n1M\t1Na\t0H\r\n1M\t0Na\t1H\r\n"));
  const QString output = QStringLiteral("323 [1M+1Na]+1\r\n323 [1M+1Na]+1\r\n301 [1M+1H]+1\r\n");
  SearchOptions options;
  options.maxFits = c.maxFits;
  {
    CollectingSink sink;
    const Expected<SearchSummary> summary = SearchCompositions(NaH(), u"323 323 301", u"1", u"3", sink, options);
    ASSERT_TRUE(summary.ok());
    EXPECT_EQ(sink.resultFile, FirstLines(resultFile, c.resultLines));
    EXPECT_EQ(sink.output.toUtf8(), FirstLines(output.toUtf8(), c.outputLines));
    EXPECT_EQ(summary->overLimit, c.overLimit);
    EXPECT_EQ(summary->stopped, c.overLimit);
    EXPECT_EQ(summary->fitCount, c.resultLines);
  }
  BlockCollectingSink blocks;
  const Expected<SearchSummary> summary = SearchCompositions(NaH(), u"323 323 301", u"1", u"3", blocks, options);
  ASSERT_TRUE(summary.ok());
  EXPECT_EQ(blocks.resultFile, FirstLines(resultFile, c.resultLines));
  EXPECT_EQ(blocks.output, FirstLines(WithLineFeeds(output), c.outputLines));
  EXPECT_EQ(summary->overLimit, c.overLimit);
}

const FitLimitCase kFitLimitCases[] = {
    {"NoFitAllowed", 0, 0, 0, true},
    {"BetweenTheTwoLinesOfOneComposition", 1, 1, 1, true},
    {"AfterTheFirstComposition", 2, 2, 2, true},
    {"ExactlyTheFitsFound", 3, 3, 3, false},
    {"MoreThanFound", 4, 3, 3, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, SearchFitLimit, ::testing::ValuesIn(kFitLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows of random masses and charges over the whole 16-bit range, counts
// anywhere in it, one row up to 200 counts wide; the observed masses at the
// edges of what the compositions reach at the charge number, just past
// them, and one composition's own. Every test sees steps of as many
// directions as rows, sums past 32 bits and charges far from the usual.
TEST(SearchDifferential, RandomSixteenBitRowsGiveTheSameLines) {
  const SearchOptions defaults;
  SearchOptions none;
  none.tableBudgetBytes = 0;
  none.projectionBudgetBytes = 0;
  SearchOptions projectionsOnly;
  projectionsOnly.tableBudgetBytes = 0;
  int fitting = 0;
  for (std::uint32_t seed = 1; seed <= 36; ++seed) {
    std::mt19937 random(seed);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    SpeciesTable table{{Species("M", 0, 1, uniform(1, 2), uniform(-32768, 32767))}};
    const int rows = uniform(1, 5);
    const int wide = uniform(0, rows);
    for (int r = 0; r < rows; ++r) {
      const int span = r == wide ? uniform(1, 200) : uniform(1, 3);
      const int lo = uniform(-32768, 32768 - span);
      table.rows.push_back(Species("X", uniform(-32768, 32767), lo, lo + span - 1, uniform(-32768, 32767)));
    }
    // Every composition's sums, by plain nested counting.
    std::vector<std::pair<std::int64_t, std::int64_t>> sums{{0, 0}};
    for (const AdductSpecies& row : table.rows) {
      std::vector<std::pair<std::int64_t, std::int64_t>> next;
      for (const auto& [mass, charge] : sums) {
        for (int count = row.minCount; count <= row.maxCount; ++count)
          next.emplace_back(mass + std::int64_t{row.mass} * count, charge + std::int64_t{row.charge} * count);
      }
      sums = std::move(next);
    }
    const auto [chosenMass, chargeNumber] = sums[static_cast<std::size_t>(uniform(0, static_cast<int>(sums.size()) - 1))];
    std::int64_t least = chosenMass, most = chosenMass;
    for (const auto& [mass, charge] : sums) {
      if (charge != chargeNumber) continue;
      least = std::min(least, mass);
      most = std::max(most, mass);
    }
    const QString chargeText = QString::number(chargeNumber + (uniform(0, 9) == 0 ? 1 : 0));
    QStringList observed;
    for (std::int64_t mass : {least - 1, least, most, most + 1, chosenMass + 1, chosenMass})
      observed.append(QString::number(mass));
    for (const QString& text : {observed.join(u' '), observed.mid(0, 1).join(u' ') + u' ' + observed[3],
                                observed[4], observed[2], observed[1]}) {
      const ReferenceOutcome reference = ReferenceSearch(table, text, chargeText, "9");
      if (!reference.resultFile.isEmpty()) ++fitting;
      for (const SearchOptions* options : std::initializer_list<const SearchOptions*>{&defaults, &none, &projectionsOnly}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " observed \"" + text.toStdString() + "\" charge " +
                     chargeText.toStdString());
        const EngineOutcome engine = RunEngine(table, text, chargeText, "9", *options);
        ASSERT_EQ(engine.resultFile, reference.resultFile);
        ASSERT_EQ(engine.output, reference.output);
      }
    }
  }
  // Most charge numbers are a composition's own, and so is one mass.
  EXPECT_GT(fitting, 30);
}

// Seven rows of (1000, +1) and seven of (1000, -1), counts 0..1000, one of
// (1, 0), counts 0..999, and M of 300 at 1 or 2: 7001900 at charge 0 needs
// 7001 of the heavy units, an odd number that cannot leave the charge at 0.
// Mass, charge, lattice and polygon all allow it; across the polygon's edge
// of (1000, +1), where a unit of (1000, -1) weighs 2000, the weights show
// that no count of S makes up the rest, and the search ends at once.
TEST(SearchDifferential, WeightsAcrossTheEdgeEndAHopelessSearch) {
  std::vector<AdductSpecies> rows;
  for (int row = 0; row < 7; ++row) rows.push_back(Species("P", 1, 0, 1000, 1000));
  for (int row = 0; row < 7; ++row) rows.push_back(Species("N", -1, 0, 1000, 1000));
  rows.push_back(Species("S", 0, 0, 999, 1));
  const SpeciesTable table = Table(300, 2, rows);
  const EngineOutcome none = RunEngine(table, "7001900", "0", "20", {});
  EXPECT_TRUE(none.resultFile.isEmpty());
  EXPECT_EQ(none.summary.resultCount, 0);
  EXPECT_LT(none.summary.nodesVisited, 100);
}

// A table wide enough that a small budget tabulates only its trailing rows.
TEST(SearchDifferential, PartialTablesGiveTheSameLines) {
  const SpeciesTable table = Table(300, 2,
                                   {Species("Na", 1, 0, 3, 23), Species("K", 1, 0, 3, 39), Species("H", 1, -3, 3, 1),
                                    Species("H2O", 0, -2, 2, 18), Species("CH3OH", 0, 0, 3, 32),
                                    Species("NH4", 1, 0, 2, 18)});
  const QString observed = QStringLiteral("323 339 301 319 355 341 364 623 601 390");
  const ReferenceOutcome reference = ReferenceSearch(table, observed, "1", "2");
  ASSERT_GT(reference.resultCount, 5);
  bool sawPartial = false;
  for (std::size_t budget = 16; budget <= 4096; budget *= 2) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    SearchOptions options;
    options.tableBudgetBytes = budget;
    const EngineOutcome partial = RunEngine(table, observed, "1", "2", options);
    sawPartial = sawPartial || (partial.summary.tabulatedRows > 0 &&
                                partial.summary.tabulatedRows < static_cast<std::int64_t>(table.rows.size()));
    EXPECT_EQ(partial.resultFile, reference.resultFile);
    EXPECT_EQ(partial.output, reference.output);
  }
  EXPECT_TRUE(sawPartial);
  const EngineOutcome whole = RunEngine(table, observed, "1", "2");
  EXPECT_EQ(whole.summary.tabulatedRows, static_cast<std::int64_t>(table.rows.size()));
  EXPECT_EQ(whole.resultFile, reference.resultFile);
  // Exact tables lead only to compositions that fit.
  EXPECT_EQ(whole.summary.fitCount, static_cast<std::int64_t>(reference.resultFile.count('\n')));
  EXPECT_LE(whole.summary.compositionsCompleted, whole.summary.fitCount);
}

// Even masses, with odd observed masses that nothing reaches and even ones
// that many compositions do, under every split between exact tables,
// projections and intervals.
TEST(SearchDifferential, TablesAroundTheBudgetGiveTheSameLines) {
  for (int k : {2, 4}) {
    const SpeciesTable table = Table(300, 2,
                                     {Species("A", 0, 0, k, 18), Species("B", 1, 0, k, 6), Species("C", 0, -k, k, 26),
                                      Species("D", 1, -k, k, 24)});
    for (const char* observed : {"301 323 339 341 355 601 623", "306 324 330 342 348 354 366 372 378 390 396 402 606 624 301"}) {
      const ReferenceOutcome reference = ReferenceSearch(table, observed, "1", "2");
      for (std::size_t tableBudget : {std::size_t{0}, std::size_t{64}, std::size_t{512}, std::size_t{4096},
                                      kDefaultTableBudgetBytes}) {
        for (std::size_t projectionBudget : {std::size_t{0}, std::size_t{160}, std::size_t{320},
                                             kDefaultProjectionBudgetBytes}) {
          SCOPED_TRACE("k " + std::to_string(k) + " \"" + observed + "\" budgets " + std::to_string(tableBudget) +
                       " and " + std::to_string(projectionBudget));
          SearchOptions options;
          options.tableBudgetBytes = tableBudget;
          options.projectionBudgetBytes = projectionBudget;
          const EngineOutcome engine = RunEngine(table, observed, "1", "2", options);
          EXPECT_EQ(engine.resultFile, reference.resultFile);
          EXPECT_EQ(engine.output, reference.output);
        }
      }
      // The odd masses: exact projections alone rule out every count.
      if (reference.resultFile.isEmpty()) {
        SearchOptions options;
        options.tableBudgetBytes = 0;
        EXPECT_EQ(RunEngine(table, observed, "1", "2", options).summary.nodesVisited, 0);
      } else {
        EXPECT_GT(reference.resultFile.count('\n'), 10);
      }
    }
  }
}

// Wide count ranges on heavy rows, and charged rows that shift the charge
// at every step: the tables are built by doubling.
TEST(SearchDifferential, WideRangesByDoubling) {
  struct WideCase {
    SpeciesTable table;
    QString observed;
  };
  const WideCase cases[] = {
      {Table(30000, 2, {Species("A", 0, -60, 60, 30000), Species("B", 0, -40, 40, 7), Species("H", 1, -3, 3, 1)}),
       "30001 60001 30281 29973 -1769999"},
      {Table(300, 2, {Species("A", 1, -20, 20, 300), Species("H", -1, -25, 25, 1)}), "600 -304 3309 6619 -5721 5"},
  };
  for (const WideCase& c : cases) {
    SCOPED_TRACE(c.observed.toStdString());
    const ReferenceOutcome reference = ReferenceSearch(c.table, c.observed, "1", "3");
    const EngineOutcome engine = RunEngine(c.table, c.observed, "1", "3");
    EXPECT_EQ(engine.resultFile, reference.resultFile);
    EXPECT_EQ(engine.output, reference.output);
    EXPECT_EQ(engine.summary.resultCount, reference.resultCount);
    EXPECT_GT(engine.summary.resultCount, 0);
    EXPECT_EQ(engine.summary.tabulatedRows, static_cast<std::int64_t>(c.table.rows.size()));
  }
}

// --- the result file sink -------------------------------------------------

struct FileOnlySink : ResultFileSink {
  using ResultFileSink::ResultFileSink;
  void OutputLine(QStringView) override {}
};

TEST(ResultFileSinkTest, KeepsEveryLineInOrderAcrossBlocks) {
  QTemporaryDir dir;
  const QString path = dir.filePath("1.txt");
  ResultFileWriter writer(path);
  ASSERT_TRUE(writer.Open().ok());
  QByteArray expected;
  FileOnlySink sink(writer);
  auto line = [&](const QByteArray& bytes) {
    sink.ResultLine(bytes);
    expected += bytes;
  };
  for (int i = 0; i < 30000; ++i) line(QByteArray::number(i) + "\t0Na\r\n");
  line(QByteArray(static_cast<qsizetype>(ResultFileWriter::kBufferBytes) + 1000, 'x') + "\r\n");  // longer than a block
  for (int size = 0; size < 40; ++size) line(QByteArray(size, 'y'));
  ASSERT_TRUE(writer.Commit().ok());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), expected);
}

// A table whose every composition fits: about 10^12 fits of 1.txt, far more
// than any disk holds.
SpeciesTable EndlessFitsTable() {
  std::vector<AdductSpecies> adducts;
  for (int r = 0; r < 4; ++r) adducts.push_back(Species("Z", 0, 0, 1000, 0));
  return Table(300, 1, std::move(adducts));
}

// The process may write files of at most this size while it lives; a write
// beyond fails with "File too large" (the signal it would raise is ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST(ResultFileSinkTest, TheFirstFailedWriteStopsTheSearchAndKeepsTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("1.txt");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier results\r\n");
  }
  Expected<void> committed;
  SearchSummary summary;
  {
    const FileSizeLimit limit(1 << 20);
    ResultFileWriter writer(path);
    ASSERT_TRUE(writer.Open().ok());
    std::atomic<bool> stop{false};
    FileOnlySink sink(writer, &stop);
    SearchOptions options;
    options.stop = &stop;
    const auto searched = SearchCompositions(EndlessFitsTable(), u"300", u"0", u"9", sink, options);
    ASSERT_TRUE(searched.ok());
    summary = *searched;
    committed = writer.Commit();
  }
  EXPECT_TRUE(summary.stopped);
  // Stopped within a buffer or two of the limit, not at the end of the search.
  EXPECT_LT(summary.fitCount, 200000);
  ASSERT_FALSE(committed.ok());
  EXPECT_EQ(committed.message(), FileWriteFailureMessage(path, QStringLiteral("File too large")));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("earlier results\r\n"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"1.txt"});
}

// --- very many rows, stopping and progress --------------------------------

TEST(SearchLimits, ThirtyTwoThousandRowsNeedNoDeepStack) {
  std::vector<AdductSpecies> adducts{Species("Na", 1, 0, 1, 23), Species("H", 1, 0, 1, 1)};
  for (int r = 0; r < 32764; ++r) adducts.push_back(Species("Z", 1, 0, 0, 5));
  const SpeciesTable table = Table(300, 2, std::move(adducts));
  ASSERT_EQ(table.rows.size(), 32767U);
  EngineOutcome engine;
  // A thread with a small stack: a frame per row would overflow it.
  QThread* thread = QThread::create([&] { engine = RunEngine(table, "323 301", "1", "3"); });
  thread->setStackSize(256 * 1024);
  thread->start();
  ASSERT_TRUE(thread->wait());
  delete thread;
  QString zeros;
  for (int r = 0; r < 32764; ++r) zeros += QStringLiteral("\t0Z");
  EXPECT_EQ(engine.resultFile, Encoded("1M\t1Na\t0H" + zeros + "\r\n1M\t0Na\t1H" + zeros + "\r\n"));
  EXPECT_EQ(engine.output, QStringLiteral("323 [1M+1Na]+1\r\n301 [1M+1H]+1\r\n"));
}

SpeciesTable WideTable() {
  return Table(300, 2,
               {Species("Na", 1, 0, 3, 23), Species("K", 1, 0, 3, 39), Species("H", 1, -3, 3, 1),
                Species("H2O", 0, -3, 3, 18), Species("NH4", 1, 0, 3, 18)});
}

struct StopAfterFirstFit : CollectingSink {
  void ResultLine(QByteArrayView line) override {
    CollectingSink::ResultLine(line);
    stop->store(true);
  }
  std::atomic<bool>* stop = nullptr;
};

TEST(SearchLimits, StopFlagEndsTheSearchWithAPrefixOfItsLines) {
  const SpeciesTable table = WideTable();
  const QString observed = QStringLiteral("323 339 301 319 355 341");
  const ReferenceOutcome reference = ReferenceSearch(table, observed, "1", "9");
  std::atomic<bool> stop{false};
  StopAfterFirstFit sink;
  sink.stop = &stop;
  SearchOptions options;
  options.stop = &stop;
  const Expected<SearchSummary> summary = SearchCompositions(table, observed, u"1", u"9", sink, options);
  ASSERT_TRUE(summary.ok());
  EXPECT_TRUE(summary->stopped);
  EXPECT_FALSE(sink.resultFile.isEmpty());
  EXPECT_LT(sink.resultFile.size(), reference.resultFile.size());
  EXPECT_TRUE(reference.resultFile.startsWith(sink.resultFile));
  EXPECT_TRUE(reference.output.startsWith(sink.output));
}

TEST(SearchLimits, StopFlagSetBeforehandWritesNothing) {
  std::atomic<bool> stop{true};
  CollectingSink sink;
  SearchOptions options;
  options.stop = &stop;
  const Expected<SearchSummary> summary = SearchCompositions(WideTable(), u"323 339 301", u"1", u"9", sink, options);
  ASSERT_TRUE(summary.ok());
  EXPECT_TRUE(summary->stopped);
  EXPECT_TRUE(sink.resultFile.isEmpty());
}

TEST(SearchLimits, ProgressGrowsWithinZeroToOne) {
  std::vector<SearchProgress> reports;
  SearchOptions options;
  options.tableBudgetBytes = 0;  // intervals only: many steps to report
  options.projectionBudgetBytes = 0;
  options.progress = [&](const SearchProgress& progress) { reports.push_back(progress); };
  CollectingSink sink;
  const Expected<SearchSummary> summary = SearchCompositions(WideTable(), u"323 339 301", u"1", u"9", sink, options);
  ASSERT_TRUE(summary.ok());
  ASSERT_GT(reports.size(), 10U);
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_GE(reports[i].fraction, 0.0);
    EXPECT_LE(reports[i].fraction, 1.0);
    EXPECT_LE(reports[i].listed, reports[i].fits);
    if (i > 0) {
      EXPECT_GE(reports[i].fraction, reports[i - 1].fraction);
      EXPECT_GE(reports[i].fits, reports[i - 1].fits);
    }
  }
  EXPECT_GT(reports.back().fraction, 0.9);
  EXPECT_LE(reports.back().fits, summary->fitCount);
  EXPECT_GT(reports.back().fits, 0);
}

// Three leading rows of two counts that add nothing, then six rows of 61
// counts that every composition fits: a thousandth of the box takes 400
// million fits, so the share hardly moves while the fits grow, and the
// reports still come.
TEST(SearchLimits, ProgressComesWhileTheShareStandsStill) {
  std::vector<AdductSpecies> adducts{Species("P", 0, 0, 1, 0), Species("Q", 0, 0, 1, 0), Species("R", 0, 0, 1, 0)};
  for (const char* name : {"A", "B", "C", "D", "E", "F"}) adducts.push_back(Species(name, 0, 0, 60, 1));
  const SpeciesTable table = Table(100, 1, std::move(adducts));
  QStringList masses;
  for (int mass = 100; mass <= 460; ++mass) masses.append(QString::number(mass));
  struct CountingSink : CompositionSink {
    void ResultLine(QByteArrayView) override {}
    void OutputLine(QStringView) override {}
  } sink;
  std::atomic<bool> stop{false};
  std::vector<SearchProgress> reports;
  SearchOptions options;
  options.stop = &stop;
  options.progress = [&](const SearchProgress& progress) {
    reports.push_back(progress);
    if (reports.size() == 3) stop.store(true);
  };
  const Expected<SearchSummary> summary = SearchCompositions(table, masses.join(u' '), u"0", u"0", sink, options);
  ASSERT_TRUE(summary.ok());
  EXPECT_TRUE(summary->stopped);
  ASSERT_EQ(reports.size(), 3U);
  // Not yet a thousandth: the later reports came in between.
  EXPECT_LT(reports[2].fraction, 0.001);
  EXPECT_GT(reports[1].fits, reports[0].fits);
  EXPECT_GT(reports[2].fits, reports[1].fits);
}

}  // namespace
}  // namespace velmora
