/*
 * Checks the reading, writing and mass arithmetic of ion notations against tables of cases. Ion()
 * turns a notation into an IonSpecies; its m/z is then compared with published figures, its
 * canonical text with the expected one, or the whole value with that of another notation. For each
 * table a struct holds one row, a TEST_P body checks it, and the instantiation that follows
 * supplies the rows and names each test after its row. Faulty notations go straight to
 * ParseIonSpecies, because Ion() reports a failed parse as a test failure.
 */
#include "ion_species.h"

#include <gtest/gtest.h>

namespace velmora::chemistry {
namespace {

// A text that cannot be read is recorded with its message as a non-fatal failure, because the
// ASSERT_ macros need a function returning void and this one returns the ion. The caller then goes
// on with a default IonSpecies, which is [M]+: its multimer and charge of 1 keep the divisions in
// the mass functions defined.
IonSpecies Ion(const char* text) {
  const auto ion = ParseIonSpecies(QString::fromUtf8(text));
  EXPECT_TRUE(ion.ok()) << text << ": " << (ion.ok() ? std::string() : ion.message().toStdString());
  return ion.ok() ? *ion : IonSpecies{};
}

// The parse result is dereferenced unchecked, so a formula passed here must be readable.
double Mass(const char* formula) { return MonoisotopicMass(*ParseFormula(QString::fromUtf8(formula))); }

// The ESI adduct table of the Fiehn lab: m/z = M·multiplier + offset. Its
// offsets carry rounding of a few µDa (some are given to 5 decimals), so
// they are met within 10 µDa.
struct AdductCase {
  const char* name;
  const char* notation;
  // Molecules per charge, n/|z|: 2 for [2M+H]+, 0.5 for [M+2H]2+.
  double multiplier;
  // Already divided by the charge, (Δ − z·mₑ)/|z|: for [M+2H+Na]3+ it is (2 · 1.007276 +
  // 22.989218) / 3 = 8.334590.
  double offset;
};
// GoogleTest finds this overload through the argument's namespace. Without it a failing case would
// be printed as the raw bytes of the struct, which are mere pointers and numbers.
void PrintTo(const AdductCase& c, std::ostream* out) { *out << c.name; }

class PublishedAdductTable : public testing::TestWithParam<AdductCase> {};

TEST_P(PublishedAdductTable, MzOfCaffeine) {
  const AdductCase& c = GetParam();
  const double caffeine = 194.08037557;  // C8H10N4O2, PubChem
  // The tolerance applies to the m/z, after the division by the charge. For [2M+Na]+ the expected
  // value is 2 · 194.080376 + 22.989218 = 411.149969.
  EXPECT_NEAR(IonMz(Ion(c.notation), caffeine), caffeine * c.multiplier + c.offset, 1e-5);
}

// The last argument turns a row's name into the test's name, so names must be unique within the
// table and hold only letters, digits and underscores. Rows can be checked against each other:
// [M+2Na-H]+ is 2 · 22.989218 − 1.007276 = 44.971160.
INSTANTIATE_TEST_SUITE_P(
    Fiehn, PublishedAdductTable,
    testing::Values(AdductCase{"ThreeProtons", "[M+3H]3+", 1.0 / 3, 1.007276},
                    AdductCase{"TwoProtonsSodium", "[M+2H+Na]3+", 1.0 / 3, 8.334590},
                    AdductCase{"ThreeSodium", "[M+3Na]3+", 1.0 / 3, 22.989218},
                    AdductCase{"TwoProtons", "[M+2H]2+", 0.5, 1.007276},
                    AdductCase{"ProtonAmmonium", "[M+H+NH4]2+", 0.5, 9.520550},
                    AdductCase{"ProtonSodium", "[M+H+Na]2+", 0.5, 11.998247},
                    AdductCase{"ProtonPotassium", "[M+H+K]2+", 0.5, 19.985217},
                    AdductCase{"AcetonitrileTwoProtons", "[M+ACN+2H]2+", 0.5, 21.520550},
                    AdductCase{"TwoSodium", "[M+2Na]2+", 0.5, 22.989218},
                    AdductCase{"TwoAcetonitrilesTwoProtons", "[M+2ACN+2H]2+", 0.5, 42.033823},
                    AdductCase{"ThreeAcetonitrilesTwoProtons", "[M+3ACN+2H]2+", 0.5, 62.547097},
                    AdductCase{"Proton", "[M+H]+", 1, 1.007276},
                    AdductCase{"Ammonium", "[M+NH4]+", 1, 18.033823},
                    AdductCase{"Sodium", "[M+Na]+", 1, 22.989218},
                    AdductCase{"MethanolProton", "[M+CH3OH+H]+", 1, 33.033489},
                    AdductCase{"Potassium", "[M+K]+", 1, 38.963158},
                    AdductCase{"AcetonitrileProton", "[M+ACN+H]+", 1, 42.033823},
                    AdductCase{"TwoSodiumLessProton", "[M+2Na-H]+", 1, 44.971160},
                    AdductCase{"AcetonitrileSodium", "[M+ACN+Na]+", 1, 64.015765},
                    AdductCase{"TwoPotassiumLessProton", "[M+2K-H]+", 1, 76.919040},
                    AdductCase{"DimethylSulfoxideProton", "[M+DMSO+H]+", 1, 79.021220},
                    AdductCase{"TwoAcetonitrilesProton", "[M+2ACN+H]+", 1, 83.060370},
                    AdductCase{"DimerProton", "[2M+H]+", 2, 1.007276},
                    AdductCase{"DimerAmmonium", "[2M+NH4]+", 2, 18.033823},
                    AdductCase{"DimerSodium", "[2M+Na]+", 2, 22.989218},
                    AdductCase{"DimerAcetonitrileSodium", "[2M+ACN+Na]+", 2, 64.015765},
                    AdductCase{"LessThreeProtons", "[M-3H]3-", 1.0 / 3, -1.007276},
                    AdductCase{"LessTwoProtons", "[M-2H]2-", 0.5, -1.007276},
                    AdductCase{"LessProton", "[M-H]-", 1, -1.007276},
                    AdductCase{"SodiumLessTwoProtons", "[M+Na-2H]-", 1, 20.974666},
                    AdductCase{"Chloride", "[M+Cl]-", 1, 34.969402},
                    AdductCase{"PotassiumLessTwoProtons", "[M+K-2H]-", 1, 36.948606},
                    AdductCase{"Formate", "[M+FA-H]-", 1, 44.998201},
                    AdductCase{"Acetate", "[M+Hac-H]-", 1, 59.013851},
                    AdductCase{"Bromide", "[M+Br]-", 1, 78.918885},
                    AdductCase{"Trifluoroacetate", "[M+TFA-H]-", 1, 112.985586},
                    AdductCase{"DimerLessProton", "[2M-H]-", 2, -1.007276},
                    AdductCase{"DimerFormate", "[2M+FA-H]-", 2, 44.998201},
                    AdductCase{"TrimerLessProton", "[3M-H]-", 3, -1.007276}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PublishedAdductTable, WaterLossLessProtonIsWaterPlusProton) {
  // The table's 19.01839 for [M-H2O-H]- counts one electron the wrong way:
  // losing water (18.010565) and a proton (1.007276) loses 19.017841.
  const IonSpecies ion = Ion("[M-H2O-H]-");
  // The tolerance is tighter than the table's because both losses are given to six decimals, so
  // their rounding adds up to 1e-6 at most.
  EXPECT_NEAR(IonMz(ion, 500.0), 500.0 - 18.010565 - 1.007276, 2e-6);
  // 19.01839 is what water and a whole hydrogen atom weigh (18.010565 + 1.007825), so the gap to
  // the computed m/z is 19.01839 − 19.017841 = 0.000549, the mass of one electron.
  EXPECT_NEAR(IonMz(ion, 500.0) - (500.0 - 19.01839), 0.000549, 2e-6);
}

// Published m/z of real ions: calibrants, lock masses and textbook examples.
struct RealIonCase {
  const char* name;
  const char* formula;
  const char* notation;
  // Given to four decimals, which sets the tolerance of the comparison.
  double mz;
};
void PrintTo(const RealIonCase& c, std::ostream* out) { *out << c.name; }

class RealIons : public testing::TestWithParam<RealIonCase> {};

TEST_P(RealIons, MzAndNeutralMassAgree) {
  const RealIonCase& c = GetParam();
  const IonSpecies ion = Ion(c.notation);
  const double neutral = Mass(c.formula);
  // Rounding to four decimals can be off by 5e-5, and 1e-5 is left for the element masses. Since
  // the neutral mass comes from the formula, this also covers MonoisotopicMass.
  EXPECT_NEAR(IonMz(ion, neutral), c.mz, 6e-5);
  // The way back must undo the way there, so only floating-point error is allowed, far less than
  // the published digits could show.
  EXPECT_NEAR(NeutralMass(ion, IonMz(ion, neutral)), neutral, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Published, RealIons,
    testing::Values(RealIonCase{"TriacylglycerolAmmonium", "C55H102O6", "[M+NH4]+", 876.8015},
                    RealIonCase{"CaffeineProtonated", "C8H10N4O2", "[M+H]+", 195.0877},
                    RealIonCase{"ReserpineProtonated", "C33H40N2O9", "[M+H]+", 609.2807},
                    RealIonCase{"LeucineEnkephalinProtonated", "C28H37N5O7", "[M+H]+", 556.2766},
                    RealIonCase{"LeucineEnkephalinDeprotonated", "C28H37N5O7", "[M-H]-", 554.2620},
                    RealIonCase{"BradykininDoublyProtonated", "C50H73N15O11", "[M+2H]2+", 530.7880},
                    RealIonCase{"GlucoseSodiated", "C6H12O6", "[M+Na]+", 203.0526},
                    RealIonCase{"GlucoseChloride", "C6H12O6", "[M+Cl]-", 215.0328}),
    [](const auto& info) { return std::string(info.param.name); });

// Different notations of one ion are one ion, written one canonical way.
struct NotationCase {
  const char* name;
  const char* text;
  const char* canonical;
};
void PrintTo(const NotationCase& c, std::ostream* out) { *out << c.name; }

class CanonicalNotation : public testing::TestWithParam<NotationCase> {};

TEST_P(CanonicalNotation, WrittenOneWayAndReadBack) {
  const NotationCase& c = GetParam();
  const IonSpecies ion = Ion(c.text);
  // Comparing a std::string with the C string compares their characters; two C strings would be
  // compared by address.
  EXPECT_EQ(IonNotation(ion).toStdString(), c.canonical);
  // The canonical text must give back the same molecules, atoms and charge, which shows that
  // writing lost nothing.
  EXPECT_EQ(Ion(c.canonical), ion);
}

// Rows whose text differs from the canonical form show how the net change is regrouped.
// "[M-H+C2H4O2]-" nets to C2H3O2, written as one CH3COO. In ClusterFewestTerms, 2 ACN, 3 MeOH and
// H net to C7H19N2O3; ACN, IsoProp, Hac and NH4 give the same atoms with four units instead of
// six, so units count, not written terms. In ClusterWithFormulaRest, C5H15KNO3 less NH4 leaves
// C5H11KO3.
INSTANTIATE_TEST_SUITE_P(
    Notations, CanonicalNotation,
    testing::Values(NotationCase{"Proton", "[M+H]+", "[M+H]+"},
                    NotationCase{"AcetateAsWritten", "[M+CH3COO]-", "[M+CH3COO]-"},
                    NotationCase{"AcetateAsAcidLessProton", "[M-H+C2H4O2]-", "[M+CH3COO]-"},
                    NotationCase{"AcetateAsAbbreviation", "[M+Hac-H]-", "[M+CH3COO]-"},
                    NotationCase{"FormateAsAbbreviation", "[M+FA-H]-", "[M+HCOO]-"},
                    NotationCase{"TrifluoroacetateAsAbbreviation", "[M+TFA-H]-", "[M+CF3COO]-"},
                    NotationCase{"WaterLossAnyOrder", "[M-H2O+H]+", "[M+H-H2O]+"},
                    NotationCase{"WaterLossNegative", "[M-H2O-H]-", "[M-H2O-H]-"},
                    NotationCase{"Ammonium", "[M+NH4]+", "[M+NH4]+"},
                    NotationCase{"AmmoniumAsAmmoniaAndProton", "[M+NH3+H]+", "[M+NH4]+"},
                    NotationCase{"ProtonSodiumAnyOrder", "[M+Na+H]2+", "[M+H+Na]2+"},
                    NotationCase{"TwoProtons", "[M+2H]2+", "[M+2H]2+"},
                    NotationCase{"TwoProtonsAsMolecule", "[M+H2]2+", "[M+2H]2+"},
                    NotationCase{"MethanolAbbreviated", "[M+CH3OH+H]+", "[M+MeOH+H]+"},
                    NotationCase{"AcetonitrileTwoProtons", "[M+ACN+2H]2+", "[M+ACN+2H]2+"},
                    NotationCase{"IsopropanolSodiumProton", "[M+IsoProp+Na+H]2+", "[M+IsoProp+H+Na]2+"},
                    NotationCase{"SodiumLessTwoProtons", "[M+Na-2H]-", "[M+Na-2H]-"},
                    NotationCase{"TwoSodiumLessProton", "[M+2Na-H]+", "[M+2Na-H]+"},
                    NotationCase{"Radical", "[M]+", "[M]+"},
                    NotationCase{"TrimerSodium", "[3M+Na]+", "[3M+Na]+"},
                    NotationCase{"DimerProton", " [2M+H]+ ", "[2M+H]+"},
                    NotationCase{"Chloride", "[M+Cl]-", "[M+Cl]-"},
                    NotationCase{"HexoseResidueLoss", "[M-C6H10O5+H]+", "[M+H-C6H10O5]+"},
                    NotationCase{"MethanolCluster", "[M+3CH3OH+NH4]+", "[M+3MeOH+NH4]+"},
                    NotationCase{"MixedCluster", "[M+ACN+2MeOH+Na]+", "[M+ACN+2MeOH+Na]+"},
                    NotationCase{"ClusterFewestTerms", "[M+2ACN+3MeOH+H]+", "[M+ACN+IsoProp+Hac+NH4]+"},
                    NotationCase{"ClusterWithFormulaRest", "[M+3MeOH+K+ACN]+", "[M+C5H11KO3+NH4]+"},
                    // Three terms and a loss cost more than one and a formula.
                    NotationCase{"HexoseResidueGain", "[M+C6H10O5+Na]+", "[M+C6H10O5+Na]+"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanonicalNotation, DifferentIonsDiffer) {
  // Same atoms and charge, different number of molecules.
  EXPECT_NE(Ion("[M+H]+"), Ion("[2M+H]+"));
  EXPECT_NE(Ion("[M+H]+"), Ion("[M+H]2+"));
  // NH4 and H+NH3 net to the same atoms, so only the charge tells these two apart.
  EXPECT_NE(Ion("[M+NH4]+"), Ion("[M+H+NH3]2+"));
}

// The short forms of the field, each read as the full notation.
struct ShortCase {
  const char* name;
  const char* text;
  const char* notation;
};
void PrintTo(const ShortCase& c, std::ostream* out) { *out << c.name; }

class ShortForms : public testing::TestWithParam<ShortCase> {};

TEST_P(ShortForms, ReadAsTheBracketNotation) {
  // The ions are compared, not their texts, so the full notation read by the same parser serves as
  // the expected value.
  EXPECT_EQ(Ion(GetParam().text), Ion(GetParam().notation));
}

// Without a charge, the carriers supply it: "M+Na-2H" adds up to 1 − 2 = −1. A lone trailing sign
// does not fix the size of the charge, so "M+2H+" is still 2+, while "M+" has no carrier and
// becomes [M]+. The bracketed molecules check that the inner formula joins the net change: CH3COOH
// less H is the acetate C2H3O2.
INSTANTIATE_TEST_SUITE_P(
    Field, ShortForms,
    testing::Values(ShortCase{"NoBracketNoCharge", "M+H", "[M+H]+"}, ShortCase{"TrailingSign", "M+H+", "[M+H]+"},
                    ShortCase{"BracketWithoutCharge", "[M+H]", "[M+H]+"}, ShortCase{"Sodium", "M+Na", "[M+Na]+"},
                    ShortCase{"Deprotonated", "M-H", "[M-H]-"}, ShortCase{"DeprotonatedWithSign", "M-H-", "[M-H]-"},
                    ShortCase{"TwoProtonsTwoCharges", "M+2H", "[M+2H]2+"}, ShortCase{"TwoProtonsSignOnly", "M+2H+", "[M+2H]2+"},
                    ShortCase{"Dimer", "2M+Na", "[2M+Na]+"}, ShortCase{"SodiumLessTwoProtons", "M+Na-2H", "[M+Na-2H]-"},
                    ShortCase{"RadicalCation", "M+", "[M]+"}, ShortCase{"Spaced", "  M+NH4 ", "[M+NH4]+"},
                    ShortCase{"BracketedMoleculeAcetate", "[(M+CH3COOH)-H]-", "[M+CH3COO]-"},
                    ShortCase{"BracketedMoleculeFormate", "[(M+HCOOH)-H]-", "[M+HCOO]-"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
  const char* name;
  const char* text;
  // The whole text of the message, so a change of wording in the parser or the formula reader has
  // to be repeated here.
  const char* message;
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class NotationFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(NotationFaults, ShowTextAndPosition) {
  const auto ion = ParseIonSpecies(QString::fromUtf8(GetParam().text));
  // Fatal, so that message() is not asked of a result that succeeded.
  ASSERT_FALSE(ion.ok());
  EXPECT_EQ(ion.message().toStdString(), GetParam().message);
}

// Characters count from 1, and a notation that ends too early is faulted one past its end: "[M+H"
// has four characters and fails at 5. ShortFormNamedAsTyped counts in the bracketed reading, where
// "Xy" starts at 4, not in the typed text, where it starts at 3. In TooManyAtoms each count alone
// is within the limit, but 1000 · 999999 = 999999000 atoms of C are not.
INSTANTIATE_TEST_SUITE_P(
    Messages, NotationFaults,
    testing::Values(
        FaultCase{"NoBracket", "M+H]+", "The ion \"M+H]+\" cannot be read at character 1: an ion opens with \"[\"."},
        FaultCase{"NoMolecule", "[X+H]+", "The ion \"[X+H]+\" cannot be read at character 2: \"M\" expected."},
        FaultCase{"ZeroMolecules", "[0M+H]+", "The ion \"[0M+H]+\" cannot be read at character 2: no molecule."},
        FaultCase{"UnknownElement", "[M+Xy]+", "The ion \"[M+Xy]+\" cannot be read at character 4: \"Xy\" is not an element."},
        FaultCase{"FaultInsideTerm", "[M+C2H3Q]-", "The ion \"[M+C2H3Q]-\" cannot be read at character 8: \"Q\" is not an element."},
        FaultCase{"EmptyTerm", "[M+]+", "The ion \"[M+]+\" cannot be read at character 4: no formula."},
        FaultCase{"WrongSeparator", "[M*H]+", "The ion \"[M*H]+\" cannot be read at character 3: \"+\", \"-\" or \"]\" expected."},
        FaultCase{"Unclosed", "[M+H", "The ion \"[M+H\" cannot be read at character 5: the notation ends before its \"]\"."},
        FaultCase{"NoChargeNorCarrier", "[M+H2O]", "The ion \"[M+H2O]\" cannot be read at character 8: no charge after \"]\"."},
        FaultCase{"ShortFormNamedAsTyped", "M+Xy+H",
                  "The ion \"M+Xy+H\" (read as \"[M+Xy+H]+\") cannot be read at character 4: \"Xy\" is not an element."},
        FaultCase{"FormulaIsNoIon", "H2O", "The ion \"H2O\" cannot be read at character 1: an ion opens with \"[\"."},
        FaultCase{"ZeroCharge", "[M+H]0+", "The ion \"[M+H]0+\" cannot be read at character 6: a charge of 0."},
        FaultCase{"ChargeWithoutSign", "[M+2H]2", "The ion \"[M+2H]2\" cannot be read at character 8: no charge after \"]\"."},
        FaultCase{"TooManyAtoms", "[M+1000C999999]+",
                  "The ion \"[M+1000C999999]+\" cannot be read at character 4: more than 1000000 atoms of C."},
        FaultCase{"TextAfterCharge", "[M+H]+x", "The ion \"[M+H]+x\" cannot be read at character 7: text after the charge."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::chemistry
