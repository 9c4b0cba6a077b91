#include "fragment_explainer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace velmora::fragments {
namespace {

using spectra::Peak;

chemistry::Formula F(const char* text) { return *chemistry::ParseFormula(QString::fromUtf8(text)); }

FragmentSettings Settings(const char* tolerance = "5ppm") {
  FragmentSettings settings;
  settings.tolerance = *chemistry::ParseTolerance(QString::fromUtf8(tolerance));
  return settings;
}

// Mellein, C10H10O3: [M+H]+ C10H11O3+ 179.070271 loses water to C10H9O2+
// 161.059706, then CO to C9H9O+ 133.064791 and CO again to C8H9+ 105.069877,
// or water again to C9H7+ 115.054227; the 13C peak of 161 stands at
// 162.063061, the methyl radical loss gives C9H8O3•+ 164.046796. m/z from the
// element masses (C 12, H 1.00782503207, O 15.99491461956) less an electron.
const std::vector<Peak> kMellein = {
    {105.069877, 200}, {115.054227, 100}, {133.064791, 400}, {150.0, 100},
    {161.059706, 1000}, {162.063061, 100}, {164.046796, 50}, {179.070271, 300}, {180.0736, 30},
};

struct FragmentCase {
  const char* name;
  double mz;
  const char* formula;  // the notation, empty for none
  const char* loss;
  int isotope;
};

void PrintTo(const FragmentCase& c, std::ostream* out) { *out << c.name; }

class MelleinFragments : public ::testing::TestWithParam<FragmentCase> {};

void ExpectCase(const Expected<FragmentExplanation>& answer, const FragmentCase& c) {
  ASSERT_TRUE(answer.ok()) << answer.message().toStdString();
  const FragmentMatch* found = nullptr;
  for (const FragmentMatch& m : answer->matches)
    if (kMellein[m.peak].mz == c.mz) found = &m;
  if (*c.formula == '\0') {
    EXPECT_EQ(found, nullptr) << FragmentNotation(*found).toStdString();
    return;
  }
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(FragmentNotation(*found).toStdString(), c.formula);
  EXPECT_EQ(found->loss.toStdString(), c.loss);
  EXPECT_EQ(found->isotope, c.isotope);
}

TEST_P(MelleinFragments, ReadAsLossesOfThePrecursor) {
  ExpectCase(ExplainFragments(kMellein, {F("C10H11O3"), 1, 179.070271}, ShippedLosses(), Settings()), GetParam());
}

// A reader that has read the peaks as fragments of another precursor first,
// the hydrated C10H13O4+ 197.080836 (whose chains reach the same formulas by
// other differences, and the same differences from other formulas), reads
// mellein's as alone.
TEST_P(MelleinFragments, ReadTheSameAfterAnotherPrecursor) {
  const FragmentSettings settings = Settings();
  FragmentReader reader(kMellein, ShippedLosses(), settings);
  const auto hydrated = reader.Explain({F("C10H13O4"), 1, 197.080836});
  ExpectCase(hydrated, {"MelleinsPrecursorByWater", 179.070271, "C10H11O3+", "H2O", 0});
  ExpectCase(reader.Explain({F("C10H11O3"), 1, 179.070271}), GetParam());
}

const FragmentCase kMelleinCases[] = {
    {"Water", 161.059706, "C10H9O2+", "H2O", 0},
    {"WaterThenCarbonMonoxide", 133.064791, "C9H9O+", "H2O+CO", 0},
    {"WaterThenTwoCarbonMonoxides", 105.069877, "C8H9+", "H2O+2CO", 0},
    {"TwoWatersAndCarbonMonoxide", 115.054227, "C9H7+", "2H2O+CO", 0},
    {"CarbonIsotopeOfTheWaterLoss", 162.063061, "C10H9O2+", "H2O", 1},
    {"MethylRadicalGivesAnOddElectronIon", 164.046796, "C9H8O3\u2022+", "CH3", 0},
    {"NoSubformulaAtTheNoise", 150.0, "", "", 0},
    {"ThePrecursorIsNoFragment", 179.070271, "", "", 0},
    {"NorIsItsIsotope", 180.0736, "", "", 0},
};
INSTANTIATE_TEST_SUITE_P(Peaks, MelleinFragments, ::testing::ValuesIn(kMelleinCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One fragment peak at a time beside the mellein precursor C10H11O3+
// 179.070271: the subformulas are bounded by the precursor's element counts,
// and a subformula is an ion only where the valences allow it (RDBE at least
// -0.5), an even- or an odd-electron one. m/z from the element masses less an
// electron.
struct BoundCase {
  const char* name;
  double mz;
  const char* formula;  // the notation, empty for none
};
void PrintTo(const BoundCase& row, std::ostream* out) { *out << row.name; }

class SubformulasOfThePrecursor : public ::testing::TestWithParam<BoundCase> {};

TEST_P(SubformulasOfThePrecursor, AreBoundedByItsAtomsAndTheValences) {
  const BoundCase& c = GetParam();
  const std::vector<Peak> peaks = {{c.mz, 100}, {179.070271, 1000}};
  const auto answer = ExplainFragments(peaks, {F("C10H11O3"), 1, 179.070271}, ShippedLosses(), Settings());
  ASSERT_TRUE(answer.ok()) << answer.message().toStdString();
  EXPECT_EQ(answer->fragmentPeaks, 1u);
  if (*c.formula == '\0') {
    EXPECT_TRUE(answer->matches.empty()) << FragmentNotation(answer->matches.front()).toStdString();
    return;
  }
  ASSERT_EQ(answer->matches.size(), 1u);
  EXPECT_EQ(FragmentNotation(answer->matches.front()).toStdString(), c.formula);
}

const BoundCase kBoundCases[] = {
    {"NoNitrogenTheyLack", 83.060375, ""},               // C4H7N2+
    {"NoMoreCarbonsThanTheyHold", 155.049141, ""},       // C11H7O+
    {"HydroniumIsAnEvenElectronIon", 19.017841, "H3O+"},  // RDBE -0.5
    {"NoIonBelowTheValences", 20.025666, ""},            // H4O, RDBE -1
    {"AnOddElectronIonByNoListedLoss", 106.041316, "C7H6O\u2022+"},  // RDBE 5
};
INSTANTIATE_TEST_SUITE_P(Bounds, SubformulasOfThePrecursor, ::testing::ValuesIn(kBoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FragmentLosses, AListOfOnesOwnReadsFragmentsTheShippedOneDoesNot) {
  // Mellein's C10H11O3+ less propene C3H6 (42.046950) is C7H5O3+ 137.023321,
  // which no chain of shipped losses reaches: its formula alone, then the
  // added loss.
  const std::vector<Peak> peaks = {{137.023321, 100}, {179.070271, 1000}};
  const PrecursorIon precursor{F("C10H11O3"), 1, 179.070271};
  const auto shipped = ExplainFragments(peaks, precursor, ShippedLosses(), Settings());
  ASSERT_TRUE(shipped.ok() && shipped->matches.size() == 1);
  EXPECT_EQ(FragmentNotation(shipped->matches.front()).toStdString(), "C7H5O3+");
  EXPECT_EQ(shipped->matches.front().loss.toStdString(), "");
  const auto own = ReadLossList(u"include default\nC3H6\n", QStringLiteral("losses.txt"));
  ASSERT_TRUE(own.ok()) << own.message().toStdString();
  const auto extended = ExplainFragments(peaks, precursor, *own, Settings());
  ASSERT_TRUE(extended.ok() && extended->matches.size() == 1);
  EXPECT_EQ(extended->matches.front().loss.toStdString(), "C3H6");
  EXPECT_GT(extended->score, shipped->score);
}

TEST(FragmentScore, IsTheShareExplainedByChainsOfLosses) {
  // Fragment intensity 1950 (the peaks below 179.07 - 5 ppm); all but the
  // noise peak (100) are explained at no error and chained by listed losses:
  // explained = chained = 1850 / 1950, score = -10 * 100 / 1950 = -0.512821.
  const auto answer = ExplainFragments(kMellein, {F("C10H11O3"), 1, 179.070271}, ShippedLosses(), Settings());
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer->fragmentPeaks, 7u);
  EXPECT_DOUBLE_EQ(answer->fragmentIntensity, 1950);
  EXPECT_NEAR(answer->explainedIntensityShare, 1850.0 / 1950, 1e-12);
  EXPECT_NEAR(answer->score, -10 * 100.0 / 1950, 1e-4);
}

TEST(FragmentScore, AnotherFormulaOfTheSameMassExplainsLess) {
  // C2H15N2O5S+ (179.069619, 3.6 ppm from the precursor) holds too few
  // carbons for any of the fragments of mellein.
  const auto right = ExplainFragments(kMellein, {F("C10H11O3"), 1, 179.070271}, ShippedLosses(), Settings());
  const auto wrong = ExplainFragments(kMellein, {F("C2H15N2O5S"), 1, 179.070271}, ShippedLosses(), Settings());
  ASSERT_TRUE(right.ok() && wrong.ok());
  EXPECT_LT(wrong->score, right->score - 5);
}

TEST(FragmentScore, WithoutFragmentPeaksIsZero) {
  const std::vector<Peak> precursorOnly = {{179.070271, 1000}};
  const auto answer = ExplainFragments(precursorOnly, {F("C10H11O3"), 1, 179.070271}, ShippedLosses(), Settings());
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer->fragmentPeaks, 0u);
  EXPECT_EQ(answer->score, 0);
}

TEST(NegativeFragments, CarryTheNegativeCharge) {
  // Salicylic acid [M-H]- C7H5O3- 137.024418 loses CO2 to the phenolate C6H5O- 93.034589.
  const std::vector<Peak> peaks = {{93.034589, 1000}, {137.024418, 200}};
  const auto answer = ExplainFragments(peaks, {F("C7H5O3"), -1, 137.024418}, ShippedLosses(), Settings());
  ASSERT_TRUE(answer.ok());
  ASSERT_EQ(answer->matches.size(), 1u);
  EXPECT_EQ(FragmentNotation(answer->matches[0]).toStdString(), "C6H5O-");
  EXPECT_EQ(answer->matches[0].loss.toStdString(), "CO2");
  EXPECT_NEAR(answer->matches[0].theoreticalMz, 93.034589, 2e-6);
}

struct RefusalCase {
  const char* name;
  const char* atoms;
  int charge;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class FragmentRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FragmentRefusals, AreFailuresNotAnswers) {
  const chemistry::Formula atoms = *GetParam().atoms ? F(GetParam().atoms) : chemistry::Formula{};
  EXPECT_FALSE(ExplainFragments(kMellein, {atoms, GetParam().charge, 179.07}, ShippedLosses(), Settings()).ok());
}

const RefusalCase kRefusals[] = {
    {"NoCharge", "C10H11O3", 0},
    {"NoAtoms", "", 1},
};
INSTANTIATE_TEST_SUITE_P(Refusals, FragmentRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::fragments
