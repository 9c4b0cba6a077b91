#include "hypothesis_formulas.h"

#include <gtest/gtest.h>

namespace velmora::formula {
namespace {

// Caffeine as [M+H]+ and [M+Na]+, each with its M+1 and M+2 at the
// intensities of natural abundance (C8H11N4O2: 10.3 %, 0.9 %).
std::vector<spectra::Peak> CaffeineSpectrum() {
  return {{195.0877, 1000000}, {196.0907, 103000}, {197.0930, 9000},
          {217.0696, 400000},  {218.0727, 41000},  {219.0750, 3600}};
}

TEST(HypothesisFormulas, TheStrongestIonAndItsEnvelopeGiveTheFormula) {
  explain::ExplainRequest request;
  request.ions = explain::DefaultIonList(spectra::Polarity::kPositive);
  const std::vector<spectra::Peak> peaks = CaffeineSpectrum();
  const auto explanation = explain::Explain(peaks, request);
  ASSERT_TRUE(explanation.ok()) << explanation.message().toStdString();
  ASSERT_FALSE(explanation->hypotheses.empty());
  const explain::Hypothesis& best = explanation->hypotheses.front();
  ASSERT_NEAR(best.neutralMass, 194.0804, 0.001);

  const FormulaQuery query = HypothesisQuery(*explanation, best, request);
  EXPECT_DOUBLE_EQ(query.observed, 195.0877);
  ASSERT_TRUE(query.ion.has_value());
  EXPECT_EQ(chemistry::IonNotation(*query.ion).toStdString(), "[M+H]+");
  ASSERT_TRUE(query.envelope.has_value());
  EXPECT_EQ(query.envelope->size(), 3u);

  const Decomposer decomposer = *Decomposer::Create(*ParseElementRanges(QStringView(kDefaultElementRanges)));
  const auto candidates = HypothesisFormulas(decomposer, *explanation, best, request, RuleSet::Golden(), 3);
  ASSERT_TRUE(candidates.ok());
  ASSERT_FALSE(candidates->empty());
  EXPECT_EQ(candidates->front().formula.toStdString(), "C8H10N4O2");
  EXPECT_TRUE(candidates->front().isotopeScore.has_value());
}

TEST(HypothesisFormulas, WithoutAnExplainedPeakTheNeutralMassItself) {
  explain::Hypothesis hypothesis;
  hypothesis.neutralMass = 180.0634;
  const FormulaQuery query = HypothesisQuery({}, hypothesis, {});
  EXPECT_DOUBLE_EQ(query.observed, 180.0634);
  EXPECT_FALSE(query.ion.has_value());
  EXPECT_FALSE(query.envelope.has_value());
}

}  // namespace
}  // namespace velmora::formula
