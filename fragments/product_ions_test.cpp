#include "product_ions.h"

#include "element_ranges.h"
#include "explanation_report.h"
#include "ion_list.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::fragments {
namespace {

using spectra::Peak;
using spectra::Polarity;

formula::Decomposer DefaultDecomposer() {
  return *formula::Decomposer::Create(*formula::ParseElementRanges(QStringView(formula::kDefaultElementRanges)));
}

explain::ExplainRequest Request() {
  explain::ExplainRequest request;
  request.ions = explain::DefaultIonList(Polarity::kPositive);
  request.tolerance = *chemistry::ParseTolerance(u"5ppm");
  return request;
}

// A product-ion spectrum of mellein (C10H10O3, M 178.062994): its [M+H]+
// 179.070271 lost, the fragments of water and carbon monoxide losses
// (m/z from the element masses).
spectra::Spectrum Mellein(bool withPrecursorPeak) {
  spectra::Spectrum spectrum;
  spectrum.title = QStringLiteral("mellein");
  spectrum.index = 1;
  spectrum.msLevel = 2;
  spectrum.precursorMz = 179.070271;
  spectrum.precursorCharge = 1;
  spectrum.polarity = Polarity::kPositive;
  spectrum.peaks = {{105.069877, 200}, {115.054227, 100}, {133.064791, 400}, {161.059706, 1000}};
  if (withPrecursorPeak) spectrum.peaks.push_back({179.070271, 300});
  return spectrum;
}

TEST(ProductIons, TheFragmentsRankTheProtonatedMoleculeFirst) {
  const formula::Decomposer decomposer = DefaultDecomposer();
  const auto answer = ExplainWithFragments(Mellein(true), Request(), Polarity::kPositive, decomposer);
  ASSERT_TRUE(answer.ok()) << answer.message().toStdString();
  ASSERT_TRUE(answer->productIons);
  const explain::Explanation& explanation = answer->explanation;
  ASSERT_FALSE(explanation.hypotheses.empty());
  const explain::Hypothesis& first = explanation.hypotheses.front();
  EXPECT_EQ(Request().ions[first.rows.front().ion].notation.toStdString(), "[M+H]+");
  EXPECT_NEAR(first.neutralMass, 178.062994, 2e-5);
  ASSERT_EQ(first.fragments.size(), 4u);
  EXPECT_EQ(first.fragments.back().formula.toStdString(), "C10H9O2+");
  EXPECT_EQ(first.fragments.back().loss.toStdString(), "H2O");
  EXPECT_EQ(answer->candidates.front().front().formula.toStdString(), "C10H10O3");
  // [M+H]+ has the highest prior too; the next hypothesis explains less, so
  // the fragments, not the prior alone, set it apart.
  ASSERT_GE(explanation.hypotheses.size(), 2u);
  EXPECT_GT(first.score - explanation.hypotheses[1].score, 1.0);
  EXPECT_TRUE(explanation.unexplained.empty());
}

TEST(ProductIons, APrecursorThatIsNoPeakHasNoIntensity) {
  const formula::Decomposer decomposer = DefaultDecomposer();
  const explain::ExplainRequest request = Request();
  const auto answer = ExplainWithFragments(Mellein(false), request, Polarity::kPositive, decomposer);
  ASSERT_TRUE(answer.ok()) << answer.message().toStdString();
  const explain::Explanation& explanation = answer->explanation;
  ASSERT_TRUE(explanation.missingPrecursor.has_value());
  const QStringList rows =
      explain::ReportRows(QStringLiteral("mellein"), explanation, request.ions, explain::ReportFormat::kTsv);
  // The first hypothesis's rows: four fragments, then the precursor.
  ASSERT_GE(rows.size(), 5);
  EXPECT_EQ(rows[3].split(u'\t').mid(4).join(u'\t').toStdString(),
            "161.059706\t1000\t\t1\t0\t161.059706\t0.00\t0.00\tC10H9O2+\tH2O");
  EXPECT_EQ(rows[4].split(u'\t').mid(4).join(u'\t').toStdString(),
            "179.070271\t\t[M+H]+\t1\t0\t179.070271\t0.00\t0.00\t\t");
}

TEST(ProductIons, AGivenFormulaIsTheOneCandidate) {
  const formula::Decomposer decomposer = DefaultDecomposer();
  explain::ExplainRequest request = Request();
  request.formula = *chemistry::ParseFormula(u"C10H10O3");
  const auto answer = ExplainWithFragments(Mellein(true), request, Polarity::kPositive, decomposer);
  ASSERT_TRUE(answer.ok()) << answer.message().toStdString();
  ASSERT_EQ(answer->explanation.hypotheses.size(), 1u);
  EXPECT_EQ(answer->explanation.hypotheses[0].fragments.size(), 4u);
  ASSERT_EQ(answer->candidates.size(), 1u);
  ASSERT_EQ(answer->candidates[0].size(), 1u);
  EXPECT_NEAR(*answer->candidates[0][0].fragmentScore, 0, 1e-6);
}

TEST(ProductIons, AFullScanIsExplainedAsBefore) {
  const formula::Decomposer decomposer = DefaultDecomposer();
  spectra::Spectrum spectrum = Mellein(true);
  spectrum.msLevel = 1;
  spectrum.precursorMz.reset();
  const auto answer = ExplainWithFragments(spectrum, Request(), Polarity::kPositive, decomposer);
  const auto plain = explain::ExplainSpectrum(spectrum, Request(), Polarity::kPositive);
  ASSERT_TRUE(answer.ok() && plain.ok());
  EXPECT_FALSE(answer->productIons);
  ASSERT_EQ(answer->explanation.hypotheses.size(), plain->hypotheses.size());
  for (std::size_t i = 0; i < plain->hypotheses.size(); ++i) {
    EXPECT_EQ(answer->explanation.hypotheses[i].score, plain->hypotheses[i].score);
    EXPECT_TRUE(answer->explanation.hypotheses[i].fragments.empty());
  }
}

TEST(FragmentCache, GivesTwoIonsOfOnePrecursorTheSameFragmentsAndKeepsOthersApart) {
  // [M+H]+ of mellein C10H10O3 and [M+H-H2O]+ of C10H12O4 are both the ion
  // C10H11O3+ at 179.070271.
  const spectra::Spectrum spectrum = Mellein(true);
  const formula::ElementRanges ranges = *formula::ParseElementRanges(u"C0-20H0-40O0-10");
  formula::FormulaCandidate mellein;
  mellein.counts = {10, 10, 3};
  formula::FormulaCandidate hydrated;
  hydrated.counts = {10, 12, 4};
  const chemistry::IonSpecies protonated = *chemistry::ParseIonSpecies(u"[M+H]+");
  const chemistry::IonSpecies lessWater = *chemistry::ParseIonSpecies(u"[M+H-H2O]+");
  const FragmentSettings settings{*chemistry::ParseTolerance(u"5ppm"), 3};
  FragmentCache cache;
  const FragmentExplanation first = CandidateFragments(ranges, mellein, {spectrum.peaks, 179.070271, protonated},
                                                       ShippedLosses(), settings, &cache);
  const FragmentExplanation kept = CandidateFragments(ranges, hydrated, {spectrum.peaks, 179.070271, lessWater},
                                                      ShippedLosses(), settings, &cache);
  const FragmentExplanation fresh =
      CandidateFragments(ranges, hydrated, {spectrum.peaks, 179.070271, lessWater}, ShippedLosses(), settings);
  ASSERT_EQ(first.matches.size(), 4u);
  EXPECT_EQ(kept.matches.size(), fresh.matches.size());
  EXPECT_EQ(kept.score, fresh.score);
  EXPECT_EQ(first.score, fresh.score);
  PrecursorIon other{*chemistry::ParseFormula(u"C10H11O3"), -1, 179.070271};
  EXPECT_EQ(cache.Find(other), nullptr);
  other.charge = 1;
  EXPECT_NE(cache.Find(other), nullptr);
  other.atoms = *chemistry::ParseFormula(u"C9H7O4");
  EXPECT_EQ(cache.Find(other), nullptr);
}

}  // namespace
}  // namespace velmora::fragments
