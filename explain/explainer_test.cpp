#include "explainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velmora::explain {
namespace {

using spectra::Peak;
using spectra::Polarity;

IonList List(const char* text, Polarity polarity = Polarity::kPositive) {
  const auto list = ReadIonList(QString::fromUtf8(text), QStringLiteral("test"), polarity);
  EXPECT_TRUE(list.ok()) << (list.ok() ? std::string() : list.message().toStdString());
  return list.ok() ? *list : IonList{};
}

ExplainRequest Request(IonList ions, const char* tolerance = "5ppm") {
  ExplainRequest request;
  request.ions = std::move(ions);
  request.tolerance = *chemistry::ParseTolerance(QString::fromUtf8(tolerance));
  return request;
}

Explanation ExplainPeaks(const std::vector<Peak>& peaks, const ExplainRequest& request) {
  const auto explanation = Explain(peaks, request);
  EXPECT_TRUE(explanation.ok()) << (explanation.ok() ? std::string() : explanation.message().toStdString());
  return explanation.ok() ? *explanation : Explanation{};
}

// A row as the tables print it: peak m/z, ion, isotope, theoretical m/z.
struct Row {
  double peakMz;
  std::string ion;
  int isotope;
  double theoreticalMz;
};

std::vector<Row> Rows(const Explanation& explanation, const ExplainRequest& request, std::size_t hypothesis = 0) {
  std::vector<Row> rows;
  for (const PeakRow& row : explanation.hypotheses.at(hypothesis).rows)
    rows.push_back({explanation.peaks[row.peak].mz, request.ions[row.ion].notation.toStdString(), row.isotope,
                    row.theoreticalMz});
  return rows;
}

void ExpectRows(const std::vector<Row>& actual, const std::vector<Row>& expected, double tolerance = 2e-5) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(actual[i].peakMz, expected[i].peakMz);
    EXPECT_EQ(actual[i].ion, expected[i].ion);
    EXPECT_EQ(actual[i].isotope, expected[i].isotope);
    EXPECT_NEAR(actual[i].theoreticalMz, expected[i].theoreticalMz, tolerance);
  }
}

// Caffeine, C8H10N4O2, 194.080376: [M+H]+ 195.087652, [M+Na]+ 217.069596,
// [M+K]+ 233.043534 (published exact masses), the 13C peak of [M+H]+
// 1.003355 above it.
const std::vector<Peak> kCaffeine{{150.5, 30}, {195.0878, 1000}, {196.0911, 95},
                                  {217.0695, 400}, {233.0436, 80}, {300.1234, 50}};

TEST(KnownMass, EveryPeakAnIonExplainsWithItsIsotopes) {
  ExplainRequest request = Request(DefaultIonList(Polarity::kPositive));
  request.neutralMass = 194.080376;
  const Explanation explanation = ExplainPeaks(kCaffeine, request);
  ASSERT_EQ(explanation.hypotheses.size(), 1u);
  EXPECT_EQ(explanation.hypotheses[0].rank, 1);
  ExpectRows(Rows(explanation, request), {{195.0878, "[M+H]+", 0, 195.087652},
                                          {196.0911, "[M+H]+", 1, 196.091007},
                                          {217.0695, "[M+Na]+", 0, 217.069596},
                                          {233.0436, "[M+K]+", 0, 233.043534}});
  std::vector<double> unexplained;
  for (const std::size_t peak : explanation.unexplained) unexplained.push_back(explanation.peaks[peak].mz);
  EXPECT_EQ(unexplained, (std::vector<double>{150.5, 300.1234}));
  const PeakRow& first = explanation.hypotheses[0].rows[0];
  EXPECT_NEAR(first.errorPpm, (195.0878 - 195.087652) / 195.087652 * 1e6, 0.01);
  EXPECT_NEAR(first.errorMilliDalton, 0.148, 0.001);
}

TEST(KnownMass, APeakThatTwoIonsExplainHasTwoRows) {
  // At 50 mDa, m/z 118.027 of M = 100 is [M+NH4]+ (118.033826) and the
  // radical cation of the hydrate [M+H2O]+ (118.010016).
  ExplainRequest request = Request(List("[M+NH4]+ 0.5\n[M+H2O]+ 0.1\n"), "50mDa");
  request.neutralMass = 100.0;
  const Explanation explanation = ExplainPeaks({{118.027, 100}}, request);
  ExpectRows(Rows(explanation, request), {{118.027, "[M+NH4]+", 0, 118.033826}, {118.027, "[M+H2O]+", 0, 118.010016}});
  EXPECT_TRUE(explanation.unexplained.empty());
}

TEST(KnownMass, FormulaPatternRejectsAnImplausibleIsotopePeak) {
  // Caffeine's +1 peak is about 10 % of the monoisotopic one; 25 % passes the
  // bound for a molecule of 195 u (0.33) but not the formula's pattern.
  const std::vector<Peak> peaks{{195.0877, 1000}, {196.0910, 250}};
  ExplainRequest byMass = Request(DefaultIonList(Polarity::kPositive));
  byMass.neutralMass = 194.080376;
  EXPECT_EQ(ExplainPeaks(peaks, byMass).hypotheses[0].rows.size(), 2u);
  ExplainRequest byFormula = Request(DefaultIonList(Polarity::kPositive));
  byFormula.formula = *chemistry::ParseFormula(u"C8H10N4O2");
  const Explanation explanation = ExplainPeaks(peaks, byFormula);
  ExpectRows(Rows(explanation, byFormula), {{195.0877, "[M+H]+", 0, 195.087652}});
  const std::vector<Peak> fitting{{195.0877, 1000}, {196.0910, 100}};
  const Explanation fits = ExplainPeaks(fitting, byFormula);
  ASSERT_EQ(fits.hypotheses[0].rows.size(), 2u);
  // With the formula the +1 peak's mass is the pattern's mean, a little below 13C's spacing.
  EXPECT_NEAR(fits.hypotheses[0].rows[1].theoreticalMz, 196.0906, 6e-4);
}

TEST(UnknownMass, TheMoleculeThatExplainsMostPeaksRanksFirst) {
  const ExplainRequest request = Request(DefaultIonList(Polarity::kPositive));
  const Explanation explanation = ExplainPeaks(kCaffeine, request);
  ASSERT_FALSE(explanation.hypotheses.empty());
  const Hypothesis& best = explanation.hypotheses[0];
  EXPECT_EQ(best.rank, 1);
  EXPECT_NEAR(best.neutralMass, 194.080376, 194.080376 * 2e-6);
  EXPECT_EQ(best.explainedPeaks, 3);
  EXPECT_EQ(Rows(explanation, request).size(), 4u);  // three ions and one isotope peak
  for (std::size_t i = 1; i < explanation.hypotheses.size(); ++i) {
    EXPECT_LE(explanation.hypotheses[i].score, explanation.hypotheses[i - 1].score);
    EXPECT_EQ(explanation.hypotheses[i].rank, static_cast<int>(i) + 1);
  }
  // The isotope peak is credited to [M+H]+ and explains nothing on its own.
  for (const Hypothesis& hypothesis : explanation.hypotheses)
    for (const PeakRow& row : hypothesis.rows) {
      if (explanation.peaks[row.peak].mz == 196.0911) {
        EXPECT_EQ(row.isotope, 1);
      }
    }
}

TEST(UnknownMass, ScoreFollowsTheDocumentedSum) {
  // Two peaks of M = 100 with no error, [M+H]+ (prior 1) at full intensity
  // and [M+Na]+ (prior 0.5) at a quarter: (5 + 0 + 2) + (5 + ln 0.5 + 1).
  ExplainRequest request = Request(List("[M+H]+ 1\n[M+Na]+ 0.5\n"));
  const double h = 100 + 1.007276452;
  const double na = 100 + 22.989220703;
  const Explanation explanation = ExplainPeaks({{h, 400}, {na, 100}}, request);
  ASSERT_FALSE(explanation.hypotheses.empty());
  EXPECT_NEAR(explanation.hypotheses[0].neutralMass, 100.0, 1e-6);
  EXPECT_NEAR(explanation.hypotheses[0].score, 13 + std::log(0.5), 1e-3);
}

TEST(UnknownMass, EqualScoresKeepTheirOrderAndTheTopNeverCutsThem) {
  // One peak, two ions of equal prior: two hypotheses of equal score, the
  // lower neutral mass first, both shown although only one was asked for.
  ExplainRequest request = Request(List("[M+H]+ 0.5\n[M+Na]+ 0.5\n[M+K]+ 0.1\n"));
  request.top = 1;
  const Explanation explanation = ExplainPeaks({{200.0, 100}}, request);
  ASSERT_EQ(explanation.hypotheses.size(), 2u);
  EXPECT_EQ(explanation.hypotheses[0].rank, 1);
  EXPECT_EQ(explanation.hypotheses[1].rank, 2);
  EXPECT_DOUBLE_EQ(explanation.hypotheses[0].score, explanation.hypotheses[1].score);
  EXPECT_NEAR(explanation.hypotheses[0].neutralMass, 200.0 - 22.989220703, 1e-6);
  EXPECT_NEAR(explanation.hypotheses[1].neutralMass, 200.0 - 1.007276452, 1e-6);
  EXPECT_EQ(explanation.hypothesisCount, 3u);
}

TEST(UnknownMass, OneIonPerPeakTheOthersAreAlternatives) {
  // At 50 mDa the peak of M = 100 fits [M+NH4]+ and [M+H2O]+; the stronger
  // prior takes the peak. M settles on the mean of the two peaks' masses,
  // (99.999924 + 99.993174) / 2 = 99.996549.
  ExplainRequest request = Request(List("[M+H]+ 1\n[M+NH4]+ 0.5\n[M+H2O]+ 0.1\n"), "50mDa");
  const Explanation explanation = ExplainPeaks({{101.0073, 100}, {118.027, 100}}, request);
  const Hypothesis& best = explanation.hypotheses.at(0);
  ExpectRows(Rows(explanation, request), {{101.0073, "[M+H]+", 0, 101.003825}, {118.027, "[M+NH4]+", 0, 118.030375}},
             1e-4);
  ASSERT_EQ(best.alternatives.size(), 1u);
  EXPECT_EQ(request.ions[best.alternatives[0].ion].notation.toStdString(), "[M+H2O]+");
}

// The 37Cl peaks of a chlorinated molecule look like the [M+H]+ and
// [M+Na]+ of a molecule 1.997 u heavier; as isotope peaks they are not.
TEST(Isotopes, ChlorineSpacingCreditsThePeakToItsMonoisotopicPeak) {
  // Diclofenac, C14H11Cl2NO2, 295.016684: [M+H]+ 296.023960, [M+Na]+ 318.005905.
  const std::vector<Peak> peaks{{296.0240, 1000}, {297.0273, 150}, {298.0210, 640},
                                {318.0059, 500}, {319.0093, 75},  {320.0030, 320}};
  const ExplainRequest request = Request(DefaultIonList(Polarity::kPositive));
  const Explanation explanation = ExplainPeaks(peaks, request);
  const Hypothesis& best = explanation.hypotheses.at(0);
  EXPECT_NEAR(best.neutralMass, 295.016684, 295.016684 * 2e-6);
  EXPECT_EQ(best.explainedPeaks, 2);
  ExpectRows(Rows(explanation, request), {{296.0240, "[M+H]+", 0, 296.023960},
                                          {297.0273, "[M+H]+", 1, 297.027315},
                                          {298.0210, "[M+H]+", 2, 298.021010},
                                          {318.0059, "[M+Na]+", 0, 318.005905},
                                          {319.0093, "[M+Na]+", 1, 319.009260},
                                          {320.0030, "[M+Na]+", 2, 320.002955}},
             1e-4);  // M is estimated from the peaks, 0.1 ppm off
  for (const Hypothesis& hypothesis : explanation.hypotheses)
    for (const PeakRow& row : hypothesis.rows) {
      if (row.isotope == 0) {
        EXPECT_NE(explanation.peaks[row.peak].mz, 298.0210);
      }
    }
}

TEST(Isotopes, HalfSpacedEnvelopeMakesTheIonDoublyCharged) {
  // Bradykinin, C50H73N15O11, 1059.561233: [M+2H]2+ 530.787893, its 13C
  // peaks 0.501678 apart; and [M+3H]3+ 354.194356.
  const std::vector<Peak> peaks{{354.1944, 300}, {354.5289, 180}, {530.7879, 1000}, {531.2896, 620}, {531.7913, 230}};
  const ExplainRequest request = Request(DefaultIonList(Polarity::kPositive));
  const Explanation explanation = ExplainPeaks(peaks, request);
  const Hypothesis& best = explanation.hypotheses.at(0);
  EXPECT_NEAR(best.neutralMass, 1059.561233, 1059.561233 * 2e-6);
  const auto rows = Rows(explanation, request);
  ASSERT_FALSE(rows.empty());
  std::vector<std::string> monoisotopic;
  for (const Row& row : rows)
    if (row.isotope == 0) monoisotopic.push_back(row.ion);
  EXPECT_EQ(monoisotopic, (std::vector<std::string>{"[M+3H]3+", "[M+2H]2+"}));
}

TEST(Isotopes, OneSpacedEnvelopeRefusesHigherCharges) {
  // 195.0877 with its +1 peak one unit above is singly charged: never the
  // [M+2H]2+ of 388.16.
  ExplainRequest request = Request(List("[M+2H]2+ 1\n[M+H]+ 0.01\n"));
  const Explanation explanation = ExplainPeaks({{195.0877, 1000}, {196.0910, 100}}, request);
  ASSERT_EQ(explanation.hypotheses.size(), 1u);
  EXPECT_EQ(Rows(explanation, request)[0].ion, "[M+H]+");
  // Without the isotope peak the charge is open.
  const Explanation open = ExplainPeaks({{195.0877, 1000}}, request);
  EXPECT_EQ(Rows(open, request)[0].ion, "[M+2H]2+");
}

TEST(Isotopes, ChlorideAdductIsotopePeakInNegativeMode) {
  // Glucose, C6H12O6, 180.063388: [M-H]- 179.056112, [M+Cl]- 215.032790
  // with its 37Cl peak 1.99705 above, [M+HCOO]- 225.061589.
  const std::vector<Peak> peaks{{179.0561, 1000}, {180.0595, 65},  {215.0328, 600}, {216.0361, 40},
                                {217.0298, 195},  {225.0616, 300}, {250.1, 40}};
  const ExplainRequest request = Request(DefaultIonList(Polarity::kNegative));
  const Explanation explanation = ExplainPeaks(peaks, request);
  const Hypothesis& best = explanation.hypotheses.at(0);
  EXPECT_NEAR(best.neutralMass, 180.063388, 180.063388 * 2e-6);
  ExpectRows(Rows(explanation, request), {{179.0561, "[M-H]-", 0, 179.056112},
                                          {180.0595, "[M-H]-", 1, 180.059467},
                                          {215.0328, "[M+Cl]-", 0, 215.032790},
                                          {216.0361, "[M+Cl]-", 1, 216.036145},
                                          {217.0298, "[M+Cl]-", 2, 217.029840},
                                          {225.0616, "[M+HCOO]-", 0, 225.061589}},
             1e-4);
  for (const Hypothesis& hypothesis : explanation.hypotheses)
    for (const PeakRow& row : hypothesis.rows) {
      if (row.isotope == 0) {
        EXPECT_NE(explanation.peaks[row.peak].mz, 217.0298);
      }
    }
}

TEST(Precursor, KnownMassExplainsThePrecursorOnly) {
  // With M known, the ions of the precursor; the sodium adduct among the
  // fragments is no fragment's explanation.
  ExplainRequest request = Request(List("[M+H]+ 1\n[M+Na]+ 0.5\n"));
  request.precursorMz = 195.0877;
  request.neutralMass = 194.080376;
  const Explanation explanation = ExplainPeaks({{138.0662, 1000}, {195.0877, 200}, {217.0696, 100}}, request);
  ASSERT_EQ(explanation.hypotheses.size(), 1u);
  ExpectRows(Rows(explanation, request), {{195.0877, "[M+H]+", 0, 195.087652}});
}

TEST(Precursor, HypothesesAreTheIonsOfThePrecursorByPrior) {
  ExplainRequest request = Request(List("[M+NH4]+ 0.35\n[M+H]+ 1\n[M+Na]+ 0.5\n"));
  request.precursorMz = 195.0877;
  const Explanation explanation = ExplainPeaks({{110.0713, 500}, {138.0662, 1000}, {195.0877, 200}}, request);
  ASSERT_EQ(explanation.hypotheses.size(), 3u);
  std::vector<std::string> ions;
  for (std::size_t i = 0; i < 3; ++i) ions.push_back(Rows(explanation, request, i)[0].ion);
  EXPECT_EQ(ions, (std::vector<std::string>{"[M+H]+", "[M+Na]+", "[M+NH4]+"}));
  EXPECT_NEAR(explanation.hypotheses[0].neutralMass, 194.080376, 2e-4);
  EXPECT_NEAR(explanation.hypotheses[0].score, 5.0, 1e-9);
  // The fragments are explained by none of them.
  EXPECT_EQ(explanation.unexplained.size(), 2u);
}

// The ion a file states for its precursor: the one hypothesis when the list
// holds it and its charge fits, else the ions ranked as without it.
struct StatedIonCase {
  const char* name;
  const char* stated;
  std::optional<int> charge;  // the file's precursor charge
  bool statedIon;             // the request takes it
  std::vector<std::string> ions;  // of the hypotheses, in rank order
};
void PrintTo(const StatedIonCase& c, std::ostream* out) { *out << c.name; }

class StatedIon : public ::testing::TestWithParam<StatedIonCase> {};

TEST_P(StatedIon, DecidesThePrecursorsIon) {
  const StatedIonCase& c = GetParam();
  ExplainRequest request = Request(List("[M+NH4]+ 0.35\n[M+H]+ 1\n[M+Na]+ 0.5\n[M+2H]2+ 0.1\n"));
  request.statedIon = c.statedIon;
  spectra::Spectrum spectrum;
  spectrum.msLevel = 2;
  spectrum.precursorMz = 195.0877;
  spectrum.precursorCharge = c.charge;
  spectrum.precursorIon = QString::fromUtf8(c.stated);
  spectrum.peaks = {{110.0713, 500}, {138.0662, 1000}, {195.0877, 200}};
  const auto explanation = ExplainSpectrum(spectrum, request, Polarity::kPositive);
  ASSERT_TRUE(explanation.ok()) << explanation.message().toStdString();
  std::vector<std::string> ions;
  for (std::size_t i = 0; i < explanation->hypotheses.size(); ++i) ions.push_back(Rows(*explanation, request, i)[0].ion);
  EXPECT_EQ(ions, c.ions);
}

INSTANTIATE_TEST_SUITE_P(
    Precursor, StatedIon,
    ::testing::Values(
        StatedIonCase{"ShortForm", "M+NH4", 1, true, {"[M+NH4]+"}},
        StatedIonCase{"BracketedMolecule", "[(M+Na)]+", std::nullopt, true, {"[M+Na]+"}},
        StatedIonCase{"Ignored", "[M+NH4]+", 1, false, {"[M+H]+", "[M+Na]+", "[M+NH4]+"}},
        StatedIonCase{"NotInTheList", "[M+K]+", 1, true, {"[M+H]+", "[M+Na]+", "[M+NH4]+"}},
        StatedIonCase{"UnreadableText", "protonated", 1, true, {"[M+H]+", "[M+Na]+", "[M+NH4]+"}},
        StatedIonCase{"ChargeDisagrees", "[M+2H]2+", 1, true, {"[M+H]+", "[M+Na]+", "[M+NH4]+"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Precursor, AbsentFromThePeaksItStillGetsItsRow) {
  ExplainRequest request = Request(List("[M+H]+ 1\n"));
  request.precursorMz = 195.0877;
  const Explanation explanation = ExplainPeaks({{138.0662, 1000}}, request);
  ASSERT_EQ(explanation.hypotheses.size(), 1u);
  const PeakRow& row = explanation.hypotheses[0].rows.at(0);
  EXPECT_DOUBLE_EQ(explanation.peaks[row.peak].mz, 195.0877);
  EXPECT_DOUBLE_EQ(explanation.peaks[row.peak].intensity, 0);
}

TEST(Request, RefusalsSayWhatIsWrong) {
  ExplainRequest request = Request(DefaultIonList(Polarity::kPositive));
  request.top = 0;
  const auto refused = Explain(kCaffeine, request);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().kind, FailureKind::kRefused);
  EXPECT_EQ(refused.message().toStdString(), "The number of hypotheses shown must be at least 1.");
  ExplainRequest empty = Request({});
  EXPECT_EQ(Explain(kCaffeine, empty).message().toStdString(), "The ion list is empty.");
}

TEST(Request, MinimumIntensityLeavesWeakPeaksOut) {
  ExplainRequest request = Request(DefaultIonList(Polarity::kPositive));
  request.neutralMass = 194.080376;
  request.minIntensityPercent = 10;  // of 1000: 100 and more
  const Explanation explanation = ExplainPeaks(kCaffeine, request);
  EXPECT_EQ(explanation.peaks.size(), 2u);  // 195.0878 and 217.0695
}

}  // namespace
}  // namespace velmora::explain
