#include "formula_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::formula {
namespace {

// The ranges that every formula of the tables is written in.
const ElementRanges& Ranges() {
  static const ElementRanges ranges = *ParseElementRanges(u"C0-100H0-200N0-20O0-40P0-5S0-10Cl0-5");
  return ranges;
}

struct Known {
  const char* name;
  std::vector<int> counts;  // C H N O P S Cl
};

struct RuleCase {
  Known formula;
  double rdbe;  // worked by hand: C + 1 - (H + Cl) / 2 + (N + P) / 2
  std::optional<Rule> golden;   // the first rule broken under the golden set
  std::optional<Rule> valence;  // ... under the valence rules alone
};
void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.formula.name; }

class GoldenRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(GoldenRules, KnownFormulas) {
  const RuleCase& c = GetParam();
  EXPECT_DOUBLE_EQ(FormulaRules(Ranges(), RuleSet::None()).Rdbe(c.formula.counts), c.rdbe);
  EXPECT_EQ(FormulaRules(Ranges(), RuleSet::Golden()).FirstBroken(c.formula.counts), c.golden);
  EXPECT_EQ(FormulaRules(Ranges(), RuleSet::Valence()).FirstBroken(c.formula.counts), c.valence);
  EXPECT_EQ(FormulaRules(Ranges(), RuleSet::None()).FirstBroken(c.formula.counts), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GoldenRules,
    ::testing::Values(
        // Known compounds that pass.
        RuleCase{{"Glucose_C6H12O6", {6, 12, 0, 6, 0, 0, 0}}, 1, std::nullopt, std::nullopt},
        RuleCase{{"Caffeine_C8H10N4O2", {8, 10, 4, 2, 0, 0, 0}}, 6, std::nullopt, std::nullopt},
        RuleCase{{"Glutathione_C10H17N3O6S", {10, 17, 3, 6, 0, 1, 0}}, 4, std::nullopt, std::nullopt},
        RuleCase{{"Cholesterol_C27H46O", {27, 46, 0, 1, 0, 0, 0}}, 5, std::nullopt, std::nullopt},
        RuleCase{{"Phosphocholine_C5H14NO4P", {5, 14, 1, 4, 1, 0, 0}}, 0, std::nullopt, std::nullopt},
        RuleCase{{"Chloramphenicol_C11H12Cl2N2O5", {11, 12, 2, 5, 0, 0, 2}}, 6, std::nullopt, std::nullopt},
        // Known compounds outside the common ratio range: the paper's rules
        // trade these few for the many false formulas they remove.
        RuleCase{{"ATP_C10H16N5O13P3_OxygenRatio", {10, 16, 5, 13, 3, 0, 0}}, 7, Rule::kElementRatios, std::nullopt},
        RuleCase{{"Taurine_C2H7NO3S_HydrogenRatio", {2, 7, 1, 3, 0, 1, 0}}, 0, Rule::kElementRatios, std::nullopt},
        // Not molecules.
        RuleCase{{"OddElectrons_C6H13O6", {6, 13, 0, 6, 0, 0, 0}}, 0.5, Rule::kRdbe, Rule::kRdbe},
        RuleCase{{"TooManyHydrogens_C6H16", {6, 16, 0, 0, 0, 0, 0}}, -1, Rule::kRdbe, Rule::kRdbe},
        RuleCase{{"LoneOxygen_O", {0, 0, 0, 1, 0, 0, 0}}, 1, Rule::kSenior, Rule::kSenior},
        // Heteroatom combinations that known compounds do not show (rule 6).
        RuleCase{{"PSN_C20H31N5O5P2S2", {20, 31, 5, 5, 2, 2, 0}}, 9, Rule::kElementProbability, std::nullopt},
        RuleCase{{"NOS_C30H50N8O8S8", {30, 50, 8, 8, 0, 8, 0}}, 10, Rule::kElementProbability, std::nullopt},
        RuleCase{{"NOPS_C40H60N10O10P2S2", {40, 60, 10, 10, 2, 2, 0}}, 17, Rule::kElementProbability,
                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.formula.name); });

// Each rule on its own: LEWIS sees the odd electron that the RDBE rule would
// have reported first, SENIOR the molecule that cannot hold together.
TEST(FormulaRules, EachRuleSwitchesAlone) {
  const std::vector<int> oddElectrons{6, 13, 0, 6, 0, 0, 0};
  const std::vector<int> unjoinable{2, 8, 0, 0, 0, 0, 0};  // C2H8: 16 valences, 10 atoms
  RuleSet lewis;
  lewis.lewis = true;
  RuleSet senior;
  senior.senior = true;
  EXPECT_EQ(FormulaRules(Ranges(), lewis).FirstBroken(oddElectrons), Rule::kLewis);
  EXPECT_EQ(FormulaRules(Ranges(), lewis).FirstBroken(unjoinable), std::nullopt);
  EXPECT_EQ(FormulaRules(Ranges(), senior).FirstBroken(unjoinable), Rule::kSenior);
  EXPECT_EQ(FormulaRules(Ranges(), senior).FirstBroken(oddElectrons), std::nullopt);
}

TEST(FormulaRules, ValencesByElement) {
  const std::vector<std::pair<const char*, int>> valences{
      {"H", 1},  {"B", 3},  {"C", 4},  {"N", 3},  {"O", 2},  {"F", 1},  {"Na", 1}, {"Mg", 2},
      {"Si", 4}, {"P", 3},  {"S", 2},  {"Cl", 1}, {"K", 1},  {"Ca", 2}, {"Fe", 2}, {"Zn", 2},
      {"As", 3}, {"Se", 2}, {"Br", 1}, {"I", 1},  {"Sn", 4}, {"Pt", 2}, {"Bi", 3}};
  for (const auto& [symbol, valence] : valences) {
    const Element* element = chemistry::FindElement(symbol);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(FormulaRules::Valence(*element), valence) << symbol;
  }
}

}  // namespace
}  // namespace velmora::formula
