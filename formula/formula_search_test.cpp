#include "formula_search.h"

#include "molecular_formula.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velmora::formula {
namespace {

const Decomposer& Default() {
  static const Decomposer decomposer = *Decomposer::Create(*ParseElementRanges(QStringView(kDefaultElementRanges)));
  return decomposer;
}

const Element* E(const char* symbol) { return chemistry::FindElement(symbol); }

std::optional<chemistry::IonSpecies> Ion(const char16_t* notation) {
  if (!notation) return std::nullopt;
  const auto ion = chemistry::ParseIonSpecies(QStringView(notation));
  EXPECT_TRUE(ion.ok());
  return *ion;
}

const FormulaCandidate* Find(const std::vector<FormulaCandidate>& candidates, const char* formula) {
  const auto it = std::find_if(candidates.begin(), candidates.end(),
                               [&](const FormulaCandidate& c) { return c.formula.toStdString() == formula; });
  return it == candidates.end() ? nullptr : &*it;
}

struct CompoundCase {
  const char* formula;
  double observed;  // published m/z of the ion, or the neutral mass
  const char16_t* ion;  // bracket notation; null for the neutral mass
  double mass;      // published monoisotopic neutral mass
  double rdbe;
};
void PrintTo(const CompoundCase& c, std::ostream* out) { *out << c.formula << (c.ion != nullptr ? " ion" : " neutral"); }

class FindsKnownCompounds : public ::testing::TestWithParam<CompoundCase> {};

TEST_P(FindsKnownCompounds, WithTheirErrors) {
  const CompoundCase& c = GetParam();
  FormulaQuery query;
  query.observed = c.observed;
  query.ion = Ion(c.ion);
  query.rules = RuleSet::Valence();  // ATP is outside the golden ratios
  query.top = 0;
  const auto candidates = FindFormulas(Default(), query);
  ASSERT_TRUE(candidates.ok()) << candidates.message().toStdString();
  const FormulaCandidate* found = Find(*candidates, c.formula);
  ASSERT_NE(found, nullptr);
  EXPECT_NEAR(found->mass, c.mass, 2e-6);
  const double theoretical = Observable(query, c.mass);
  EXPECT_NEAR(found->errorPpm, (c.observed - theoretical) / theoretical * 1e6, 0.01);
  EXPECT_NEAR(found->errorMilliDalton, (c.observed - theoretical) * 1e3, 0.002);
  EXPECT_DOUBLE_EQ(found->rdbe, c.rdbe);
  EXPECT_FALSE(found->isotopeScore.has_value());
  for (std::size_t i = 0; i < candidates->size(); ++i) {
    EXPECT_EQ((*candidates)[i].rank, static_cast<int>(i) + 1);
    EXPECT_LE(std::abs((*candidates)[i].errorPpm), 5);
    if (i > 0) {
      EXPECT_GE((*candidates)[i - 1].score, (*candidates)[i].score);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Compounds, FindsKnownCompounds,
    ::testing::Values(CompoundCase{"C8H10N4O2", 195.0877, u"[M+H]+", 194.080376, 6},
                      CompoundCase{"C6H12O6", 180.0634, nullptr, 180.063388, 1},
                      CompoundCase{"C10H17N3O6S", 306.0765, u"[M-H]-", 307.083806, 4},
                      CompoundCase{"C27H46O", 409.3441, u"[M+Na]+", 386.354866, 5},
                      CompoundCase{"C9H8O4", 361.0919, u"[2M+H]+", 180.042259, 6},
                      CompoundCase{"C10H16N5O13P3", 252.4906, u"[M-2H]2-", 506.995745, 7}),
    [](const auto& info) { return std::string(info.param.formula); });

TEST(FindFormulas, RulesOnlyRemove) {
  FormulaQuery query;
  query.observed = 500;
  query.top = 0;
  query.rules = RuleSet::None();
  const auto all = FindFormulas(Default(), query);
  query.rules = RuleSet::Valence();
  const auto valence = FindFormulas(Default(), query);
  query.rules = RuleSet::Golden();
  const auto golden = FindFormulas(Default(), query);
  ASSERT_TRUE(all.ok() && valence.ok() && golden.ok());
  EXPECT_GT(all->size(), valence->size());
  EXPECT_GT(valence->size(), golden->size());
  EXPECT_GT(golden->size(), 0u);
  for (const FormulaCandidate& candidate : *golden) EXPECT_NE(Find(*valence, candidate.formula.toStdString().c_str()), nullptr);
  query.top = 3;
  EXPECT_EQ(FindFormulas(Default(), query)->size(), 3u);
}

// [M-H2O+H]+ can only come from molecules that hold the water they lose.
TEST(FindFormulas, AnIonLosesOnlyAtomsItHolds) {
  FormulaQuery query;
  query.observed = 163.0601;  // glucose less water, protonated
  query.ion = Ion(u"[M-H2O+H]+");
  query.rules = RuleSet::None();
  query.top = 0;
  const auto candidates = FindFormulas(Default(), query);
  ASSERT_TRUE(candidates.ok());
  ASSERT_NE(Find(*candidates, "C6H12O6"), nullptr);
  const int oxygen = 3;  // C H N O P S
  for (const FormulaCandidate& candidate : *candidates) EXPECT_GE(candidate.counts[oxygen], 1) << candidate.formula.toStdString();
}

TEST(FindFormulas, TheEnvelopeRanksTheTrueFormulaFirst) {
  // Glutathione, [M+H]+, a 3-peak envelope as its isotope pattern gives it.
  const std::vector<chemistry::AtomCount> ion{{E("C"), 10}, {E("H"), 18}, {E("N"), 3}, {E("O"), 6}, {E("S"), 1}};
  const auto pattern = chemistry::IsotopePattern(ion, 1);
  Envelope envelope;
  for (int k = 0; k < 3; ++k) envelope.push_back({pattern[k].mz, pattern[k].intensity});
  FormulaQuery query;
  query.observed = pattern[0].mz;
  query.ion = Ion(u"[M+H]+");
  query.tolerance = {10, chemistry::Tolerance::Unit::kPpm};
  query.top = 0;
  query.envelope = envelope;
  const auto candidates = FindFormulas(Default(), query);
  ASSERT_TRUE(candidates.ok());
  ASSERT_GT(candidates->size(), 1u);
  EXPECT_EQ(candidates->front().formula.toStdString(), "C10H17N3O6S");
  for (const FormulaCandidate& candidate : *candidates) ASSERT_TRUE(candidate.isotopeScore.has_value());
}

// Glutathione's [M+K]+ envelope, the one envelope of a query at its [M+H]+
// m/z: the mass alone ranks another formula first, the potassium ion's
// isotopes put the true one first. A formula without oxygen cannot be seen
// as [M+H-H2O]+.
TEST(FindFormulas, MoreIonsOfTheMoleculeAddTheirEnvelopes) {
  const std::vector<chemistry::AtomCount> protonated{{E("C"), 10}, {E("H"), 18}, {E("N"), 3}, {E("O"), 6}, {E("S"), 1}};
  const std::vector<chemistry::AtomCount> potassium{{E("C"), 10}, {E("H"), 17}, {E("N"), 3}, {E("O"), 6}, {E("S"), 1}, {E("K"), 1}};
  const auto pattern = chemistry::IsotopePattern(potassium, 1);
  Envelope envelope;
  for (int k = 0; k < 4; ++k) envelope.push_back({pattern[k].mz, pattern[k].intensity});
  FormulaQuery query;
  query.observed = chemistry::IsotopePattern(protonated, 1)[0].mz + 0.0003;  // 1 ppm off
  query.ion = Ion(u"[M+H]+");
  query.top = 0;
  const auto alone = FindFormulas(Default(), query);
  query.moreIons.push_back({*Ion(u"[M+K]+"), envelope});
  const auto both = FindFormulas(Default(), query);
  ASSERT_TRUE(alone.ok() && both.ok());
  ASSERT_GT(alone->size(), 1u);
  EXPECT_NE(alone->front().formula.toStdString(), "C10H17N3O6S");
  EXPECT_EQ(both->front().formula.toStdString(), "C10H17N3O6S");
  EXPECT_TRUE(both->front().isotopeScore.has_value());

  query.moreIons = {{*Ion(u"[M+H-H2O]+"), {}}};
  const auto water = FindFormulas(Default(), query);
  ASSERT_TRUE(water.ok());
  const int oxygen = 3;  // C H N O P S
  for (const FormulaCandidate& candidate : *water) EXPECT_GE(candidate.counts[oxygen], 1);
}

struct RefusalCase {
  const char* name;
  double observed;
  std::optional<chemistry::IonSpecies> ion;
  double tolerance;
  const char* message;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class RefusesQueries : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusesQueries, SayingWhy) {
  FormulaQuery query;
  query.observed = GetParam().observed;
  query.ion = GetParam().ion;
  query.tolerance.value = GetParam().tolerance;
  const auto candidates = FindFormulas(Default(), query);
  ASSERT_FALSE(candidates.ok());
  EXPECT_EQ(candidates.message().toStdString(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, RefusesQueries,
    ::testing::Values(
        RefusalCase{"NoCharge", 200, chemistry::IonSpecies{1, {}, 0}, 5, "the ion must carry a charge"},
        RefusalCase{"NoMolecule", 200, chemistry::IonSpecies{0, {}, 1}, 5, "the ion must hold at least one molecule"},
        RefusalCase{"NegativeMass", -200, std::nullopt, 5, "the observed mass must be a positive number"},
        RefusalCase{"ZeroTolerance", 200, std::nullopt, 0, "the tolerance must be a positive number"}),
    [](const auto& info) { return std::string(info.param.name); });

FormulaCandidate Scored(const char* formula, double errorPpm, double score) {
  FormulaCandidate candidate;
  candidate.formula = QString::fromUtf8(formula);
  candidate.errorPpm = errorPpm;
  candidate.score = score;
  return candidate;
}

TEST(RankCandidates, EqualScoresTakeConsecutiveRanksInAStableOrder) {
  std::vector<FormulaCandidate> candidates{Scored("C9H8O4", 1.5, -0.4), Scored("C5H12N4O3", -0.5, -0.1),
                                           Scored("C7H4N4O2", 1.5, -0.4), Scored("C6H10N2O4", -1.5, -0.4),
                                           Scored("C8H6N3O2", 3, -2)};
  RankCandidates(candidates, 0);
  std::vector<std::pair<int, std::string>> ranked;
  for (const FormulaCandidate& c : candidates) ranked.emplace_back(c.rank, c.formula.toStdString());
  const std::vector<std::pair<int, std::string>> expected{
      {1, "C5H12N4O3"}, {2, "C6H10N2O4"}, {3, "C7H4N4O2"}, {4, "C9H8O4"}, {5, "C8H6N3O2"}};
  EXPECT_EQ(ranked, expected);
  RankCandidates(candidates, 2);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[1].formula.toStdString(), "C6H10N2O4");
}

// Compounds of published monoisotopic mass, observed at that mass: the best
// few of a search that keeps only them are the first few of the whole list,
// rank by rank, and the compound is the first of both.
struct BestFewCase {
  const char* formula;
  double observed;  // the published neutral mass, or the m/z of the ion from it
  const char16_t* ion;  // bracket notation; null for the neutral mass
  const char16_t* ranges;  // null for the defaults
  double ppm;
  const char* envelope;  // the ion's atoms, whose isotope pattern scores them; null for none
};
void PrintTo(const BestFewCase& c, std::ostream* out) { *out << c.formula << (c.envelope ? " with its envelope" : ""); }

class KeepsTheBestFew : public ::testing::TestWithParam<BestFewCase> {};

TEST_P(KeepsTheBestFew, AsTheWholeListRanksThem) {
  const BestFewCase& c = GetParam();
  const Decomposer decomposer = *Decomposer::Create(*ParseElementRanges(QStringView(c.ranges ? c.ranges : kDefaultElementRanges)));
  FormulaQuery query;
  query.observed = c.observed;
  query.ion = Ion(c.ion);
  query.tolerance = {c.ppm, chemistry::Tolerance::Unit::kPpm};
  query.rules = RuleSet::Valence();
  if (c.envelope) {
    const chemistry::Formula ionAtoms = *chemistry::ParseFormula(QString::fromUtf8(c.envelope));
    std::vector<chemistry::AtomCount> atoms;
    for (const chemistry::ElementCount& e : ionAtoms.Counts()) atoms.push_back({E(e.symbol.c_str()), e.count});
    Envelope envelope;
    for (const chemistry::PatternPeak& peak : chemistry::IsotopePattern(atoms, 1)) {
      if (envelope.size() < 3) envelope.push_back({peak.mz, peak.intensity});
    }
    query.envelope = envelope;
  }
  query.top = 0;
  const auto all = FindFormulas(decomposer, query);
  ASSERT_TRUE(all.ok()) << all.message().toStdString();
  ASSERT_GT(all->size(), 20u);
  EXPECT_EQ(all->front().formula.toStdString(), c.formula);
  for (const int top : {1, 2, 5, 20}) {
    SCOPED_TRACE(top);
    query.top = top;
    const auto best = FindFormulas(decomposer, query);
    ASSERT_TRUE(best.ok()) << best.message().toStdString();
    ASSERT_EQ(best->size(), static_cast<std::size_t>(top));
    for (std::size_t i = 0; i < best->size(); ++i) {
      EXPECT_EQ((*best)[i].rank, (*all)[i].rank);
      EXPECT_EQ((*best)[i].formula.toStdString(), (*all)[i].formula.toStdString());
      EXPECT_EQ((*best)[i].score, (*all)[i].score);
      EXPECT_EQ((*best)[i].errorPpm, (*all)[i].errorPpm);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Compounds, KeepsTheBestFew,
    ::testing::Values(BestFewCase{"C8H10N4O2", 194.080376, nullptr, nullptr, 50, nullptr},
                      BestFewCase{"C33H40N2O9", 609.280657, u"[M+H]+", nullptr, 10, nullptr},
                      BestFewCase{"C10H17N3O6S", 308.091082, u"[M+H]+", nullptr, 20, "C10H18N3O6S"},
                      BestFewCase{"C62H111N11O12", 1201.841368, nullptr, u"C0-80H0-150N0-15O0-20", 20, nullptr},
                      BestFewCase{"C66H75Cl2N9O24", 1447.430200, nullptr, u"C0-80H0-100N0-12O0-30Cl0-3", 10, nullptr}),
    [](const auto& info) { return std::string(info.param.formula) + (info.param.envelope ? "WithEnvelope" : ""); });

TEST(HillFormula, CarbonFirstThenHydrogenThenAlphabetical) {
  const ElementRanges ranges = *ParseElementRanges(u"O0-9Na0-1H0-9Cl0-9C0-9N0-9Br0-9");
  EXPECT_EQ(HillFormula(ranges, std::vector<int>{2, 0, 6, 1, 2, 1, 0}).toStdString(), "C2H6ClNO2");
  EXPECT_EQ(HillFormula(ranges, std::vector<int>{4, 2, 2, 0, 0, 0, 0}).toStdString(), "H2Na2O4");
  EXPECT_EQ(HillFormula(ranges, std::vector<int>{0, 0, 1, 0, 0, 0, 1}).toStdString(), "BrH");
}

// The best few kept as they are found are the first few of the whole
// ranking, in its order, ties included (a nominal tolerance of 0.5 Da gives
// many equal errors).
struct TopCase {
  const char* name;
  double observed;
  double tolerance;
  chemistry::Tolerance::Unit unit;
  int top;
};
void PrintTo(const TopCase& c, std::ostream* out) { *out << c.name; }

class TopOfTheRanking : public testing::TestWithParam<TopCase> {};

TEST_P(TopOfTheRanking, IsTheStartOfTheWholeRanking) {
  const TopCase& c = GetParam();
  FormulaQuery query;
  query.observed = c.observed;
  query.tolerance = {c.tolerance, c.unit};
  query.rules = RuleSet::None();
  query.top = 0;
  const auto all = FindFormulas(Default(), query);
  query.top = c.top;
  const auto best = FindFormulas(Default(), query);
  ASSERT_TRUE(all.ok() && best.ok());
  ASSERT_GT(all->size(), static_cast<std::size_t>(c.top));
  ASSERT_EQ(best->size(), static_cast<std::size_t>(c.top));
  for (std::size_t i = 0; i < best->size(); ++i) {
    EXPECT_EQ((*best)[i].formula, (*all)[i].formula) << "rank " << i + 1;
    EXPECT_EQ((*best)[i].rank, (*all)[i].rank);
    EXPECT_EQ((*best)[i].score, (*all)[i].score);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TopOfTheRanking,
    testing::Values(TopCase{"Ppm", 500.2, 20, chemistry::Tolerance::Unit::kPpm, 5},
                    TopCase{"OneOfMany", 300.1, 50, chemistry::Tolerance::Unit::kPpm, 1},
                    TopCase{"NominalTies", 180, 0.5, chemistry::Tolerance::Unit::kDalton, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// Every candidate asked for in a window of more than the most: refused,
// while the best of the same window are given.
TEST(FindFormulas, AllOfTooManyIsRefused) {
  FormulaQuery query;
  query.observed = 500;
  query.tolerance = {0.5, chemistry::Tolerance::Unit::kDalton};
  query.rules = RuleSet::None();
  query.top = 0;
  query.mostAll = 10;
  const auto all = FindFormulas(Default(), query);
  ASSERT_FALSE(all.ok());
  EXPECT_EQ(all.failure().kind, FailureKind::kRefused);
  EXPECT_TRUE(all.message().startsWith(u"the window holds more than 10 formulas")) << all.message().toStdString();
  query.top = 3;
  EXPECT_EQ(FindFormulas(Default(), query)->size(), 3u);
}

}  // namespace
}  // namespace velmora::formula
