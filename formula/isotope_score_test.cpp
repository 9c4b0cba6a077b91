#include "isotope_score.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::formula {
namespace {

std::vector<chemistry::AtomCount> Atoms(std::vector<std::pair<const char*, int>> counts) {
  std::vector<chemistry::AtomCount> atoms;
  for (const auto& [symbol, count] : counts) atoms.push_back({chemistry::FindElement(symbol), count});
  return atoms;
}

struct PatternCase {
  const char* name;
  std::vector<std::pair<const char*, int>> atoms;
  int charge;
  double monoMz;   // published monoisotopic m/z of the ion
  double secondToFirst;  // intensity of M+1 over M, from natural abundances
  double thirdToFirst;   // M+2 over M
  double tolerance;      // of the ratios
};
void PrintTo(const PatternCase& c, std::ostream* out) { *out << c.name; }

class Patterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Patterns, MassesAndRatios) {
  const PatternCase& c = GetParam();
  const std::vector<chemistry::PatternPeak> pattern = chemistry::IsotopePattern(Atoms(c.atoms), c.charge);
  ASSERT_GE(pattern.size(), 3u);
  EXPECT_NEAR(pattern[0].mz, c.monoMz, 2e-5);
  EXPECT_NEAR(pattern[1].intensity / pattern[0].intensity, c.secondToFirst, c.tolerance);
  EXPECT_NEAR(pattern[2].intensity / pattern[0].intensity, c.thirdToFirst, c.tolerance);
  double sum = 0;
  for (const chemistry::PatternPeak& peak : pattern) sum += peak.intensity;
  EXPECT_NEAR(sum, 1, 1e-12);
}

// Ratios worked by convolving the IUPAC natural abundances (13C 1.07 %, 2H
// 0.0115 %, 15N 0.364 %, 17O 0.038 %, 18O 0.205 %, 81Br 49.31 %, 34S 4.25 %);
// the isotope library's own table differs from them in the third digit.
INSTANTIATE_TEST_SUITE_P(
    Ions, Patterns,
    ::testing::Values(
        PatternCase{"GlucoseProtonated", {{"C", 6}, {"H", 13}, {"O", 6}}, 1, 181.070665, 0.0687, 0.0143, 0.002},
        PatternCase{"GlucoseNeutral", {{"C", 6}, {"H", 12}, {"O", 6}}, 0, 180.063388, 0.0686, 0.0143, 0.002},
        // Two charges halve the m/z.
        PatternCase{"DoublyCharged", {{"C", 20}, {"H", 32}, {"N", 6}, {"O", 8}}, 2, 242.113532, 0.2450, 0.0452,
                    0.004},
        // Two bromines: 1 : 2 : 1 at M, M+2, M+4 (81Br/79Br = 0.973).
        PatternCase{"Dibromobenzene", {{"C", 6}, {"H", 4}, {"Br", 2}}, 0, 233.867974, 0.0654, 1.947, 0.02},
        // Sulfur's M+2: 4.5 % per S.
        PatternCase{"Methionine", {{"C", 5}, {"H", 11}, {"N", 1}, {"O", 2}, {"S", 1}}, 0, 149.051049, 0.0677,
                    0.0508, 0.003}),
    [](const auto& info) { return std::string(info.param.name); });

Envelope AsEnvelope(const std::vector<chemistry::PatternPeak>& pattern) {
  Envelope envelope;
  for (const chemistry::PatternPeak& peak : pattern) envelope.push_back({peak.mz, peak.intensity * 1000});
  return envelope;
}

TEST(IsotopeScore, TheTrueFormulaExplainsItsEnvelopeBest) {
  const auto truth = chemistry::IsotopePattern(Atoms({{"C", 5}, {"H", 11}, {"N", 1}, {"O", 2}, {"S", 1}}), 0);
  Envelope observed = AsEnvelope(truth);
  observed.resize(3);
  // Same nominal mass, no sulfur: almost no M+2.
  const auto noSulfur = chemistry::IsotopePattern(Atoms({{"C", 6}, {"H", 15}, {"N", 1}, {"O", 3}}), 0);
  // Twice the carbons: an M+1 far too high.
  const auto moreCarbon = chemistry::IsotopePattern(Atoms({{"C", 11}, {"H", 3}, {"N", 1}}), 0);
  const double best = IsotopeScore(truth, observed);
  EXPECT_NEAR(best, 0, 1e-9);
  EXPECT_LT(IsotopeScore(noSulfur, observed), best - 5);
  EXPECT_LT(IsotopeScore(moreCarbon, observed), best - 5);
}

TEST(IsotopeScore, APredictedPeakThatIsMissingCosts) {
  const auto bromine = chemistry::IsotopePattern(Atoms({{"C", 6}, {"H", 5}, {"Br", 1}}), 0);
  Envelope onlyMonoisotopic{{bromine[0].mz, 100}};
  // A lone peak matches a pattern with nothing above the detection limit
  // after it, but not one that predicts an M+2 as high as M.
  const auto carbonOnly = chemistry::IsotopePattern(Atoms({{"C", 1}, {"H", 4}}), 0);
  EXPECT_GT(IsotopeScore(carbonOnly, onlyMonoisotopic), -1);
  EXPECT_LT(IsotopeScore(bromine, onlyMonoisotopic), -100);
}

TEST(FindEnvelope, FollowsTheNeutronSpacingAndStopsAtAGap) {
  const std::vector<spectra::Peak> peaks{{180.9, 50},    {181.0707, 1000}, {181.0800, 30}, {182.0740, 69},
                                         {182.5, 500},   {183.0751, 14},   {185.08, 3}};
  const Envelope envelope = FindEnvelope(peaks, 181.0706, 1, 0.001);
  ASSERT_EQ(envelope.size(), 3u);
  EXPECT_DOUBLE_EQ(envelope[0].mz, 181.0707);
  EXPECT_DOUBLE_EQ(envelope[1].mz, 182.0740);
  EXPECT_DOUBLE_EQ(envelope[2].intensity, 14);
  EXPECT_TRUE(FindEnvelope(peaks, 170, 1, 0.001).empty());
  // Doubly charged: half a neutron apart.
  const std::vector<spectra::Peak> doubly{{400.2000, 100}, {400.7017, 40}, {401.2033, 9}};
  EXPECT_EQ(FindEnvelope(doubly, 400.2001, 2, 0.002).size(), 3u);
  // Read as singly charged, the half-neutron peak is passed over.
  const Envelope single = FindEnvelope(doubly, 400.2001, 1, 0.002);
  ASSERT_EQ(single.size(), 2u);
  EXPECT_DOUBLE_EQ(single[1].mz, 401.2033);
}

}  // namespace
}  // namespace velmora::formula
