/*
 * Checks the formula reader against published masses and exact fault messages. FormulaReading
 * parses each text once and puts the same result through HillNotation and MonoisotopicMass, so a
 * wrong count shows in the notation and a wrong atomic mass in the number. FormulaFaults expects a
 * refusal and compares its whole message, position included. The last test subtracts parsed
 * formulas, where counts may fall to zero or below.
 */
#include "molecular_formula.h"

#include <gtest/gtest.h>

namespace velmora::chemistry {
namespace {

// Monoisotopic masses as PubChem publishes them (of neutral molecules).
struct FormulaCase {
  // Becomes the last part of the test's name, so it must be unique within its table and hold
  // letters, digits and underscores only.
  const char* name;
  const char* text;
  // Carbon first, then hydrogen, then the rest by symbol; without carbon every symbol goes by the
  // alphabet, so NaCl is expected as ClNa.
  const char* hill;
  double mass;
};
// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// shown as the raw bytes of its pointers.
void PrintTo(const FormulaCase& c, std::ostream* out) { *out << c.name; }

class FormulaReading : public testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaReading, HillNotationAndMass) {
  const FormulaCase& c = GetParam();
  const auto formula = ParseFormula(QString::fromUtf8(c.text));
  ASSERT_TRUE(formula.ok()) << formula.message().toStdString();
  EXPECT_EQ(HillNotation(*formula).toStdString(), c.hill);
  // The sum is of whole atoms: one electron, about 0.00055, would already break the limit, while
  // the rounding of the listed masses passes. Acetate sums to 59.013305 against the listed
  // 59.013304.
  EXPECT_NEAR(MonoisotopicMass(*formula), c.mass, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Published, FormulaReading,
    testing::Values(FormulaCase{"Glucose", "C6H12O6", "C6H12O6", 180.06338810},
                    FormulaCase{"CaffeineAnyOrder", "N4O2C8H10", "C8H10N4O2", 194.08037557},
                    // Worked: 2·12 + 3·1.007825 + 2·15.994915.
                    FormulaCase{"Acetate", "CH3COO", "C2H3O2", 59.013304},
                    FormulaCase{"DimethylSulfoxideBrackets", "(CH3)2SO", "C2H6OS", 78.01393598},
                    FormulaCase{"Acetonitrile", "ACN", "C2H3N", 41.0265491},
                    FormulaCase{"FormicAcid", "FA", "CH2O2", 46.005479},
                    FormulaCase{"AceticAcid", "Hac", "C2H4O2", 60.021129},
                    FormulaCase{"Methanol", "MeOH", "CH4O", 32.026215},
                    FormulaCase{"Isopropanol", "IsoProp", "C3H8O", 60.0575149},
                    FormulaCase{"DimethylSulfoxide", "DMSO", "C2H6OS", 78.01393598},
                    FormulaCase{"TrifluoroaceticAcid", "TFA", "C2HF3O2", 113.9928637},
                    FormulaCase{"TwoAcetonitriles", "(ACN)2", "C4H6N2", 82.053098},
                    FormulaCase{"Chloroform", "CHCl3", "CHCl3", 117.914383},
                    FormulaCase{"SaltWithoutCarbon", "NaCl", "ClNa", 57.958622},
                    FormulaCase{"Water", " H2O ", "H2O", 18.010565},
                    FormulaCase{"Triacylglycerol", "C55H102O6", "C55H102O6", 858.767641}),
    [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
  const char* name;
  const char* text;
  // Positions count characters from 1. In "Cx" the fault is placed at the lower-case letter, 2,
  // though the quoted symbol starts at 1; an unclosed bracket is placed where it opens, not at the
  // end of the text.
  const char* message;
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class FormulaFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(FormulaFaults, ShowTextAndPosition) {
  const auto formula = ParseFormula(QString::fromUtf8(GetParam().text));
  ASSERT_FALSE(formula.ok());
  EXPECT_EQ(formula.message().toStdString(), GetParam().message);
  EXPECT_EQ(formula.failure().kind, FailureKind::kInvalidInput);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FormulaFaults,
    testing::Values(
        FaultCase{"UnknownElement", "C2Xy", "The formula \"C2Xy\" cannot be read at character 3: \"Xy\" is not an element."},
        FaultCase{"LowerCaseAfterElement", "Cx", "The formula \"Cx\" cannot be read at character 2: \"Cx\" is not an element."},
        FaultCase{"CloseWithoutOpen", "C2H3)", "The formula \"C2H3)\" cannot be read at character 5: a \")\" without its \"(\"."},
        FaultCase{"OpenWithoutClose", "(CH3", "The formula \"(CH3\" cannot be read at character 1: a \"(\" without its \")\"."},
        FaultCase{"LeadingCount", "2H", "The formula \"2H\" cannot be read at character 1: a count without an element before it."},
        FaultCase{"Sign", "C-2", "The formula \"C-2\" cannot be read at character 2: \"-\" is not part of a formula."},
        FaultCase{"Empty", "", "The formula \"\" cannot be read at character 1: no formula."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormulaArithmetic, SignedCountsCancel) {
  const Formula acetate = *ParseFormula(u"CH3COO");
  const Formula acid = *ParseFormula(u"Hac");
  const Formula difference = acid - acetate;
  // C2H4O2 less C2H3O2 leaves a single H, and a count of one is not written.
  EXPECT_EQ(HillNotation(difference).toStdString(), "H");
  EXPECT_TRUE((acetate - acetate).IsEmpty());
  const Formula water_loss = Formula() - *ParseFormula(u"H2O");
  EXPECT_TRUE(water_loss.HasNegativeCount());
  // Water taken from nothing has the counts H -2 and O -1; Losses turns them positive, so that
  // what was lost can be written as a formula.
  EXPECT_EQ(HillNotation(water_loss.Losses()).toStdString(), "H2O");
}

}  // namespace
}  // namespace velmora::chemistry
