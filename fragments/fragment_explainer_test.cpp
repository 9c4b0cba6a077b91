#include "fragment_explainer.h"

#include <gtest/gtest.h>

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

TEST_P(MelleinFragments, ReadAsLossesOfThePrecursor) {
  const auto answer = ExplainFragments(kMellein, {F("C10H11O3"), 1, 179.070271}, ShippedLosses(), Settings());
  ASSERT_TRUE(answer.ok()) << answer.message().toStdString();
  const FragmentCase& c = GetParam();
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
