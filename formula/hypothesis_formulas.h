#pragma once

// The formula candidates of one hypothesis of the explanation engine: its
// neutral mass, read from the m/z of its strongest explained ion, and scored
// by that ion's isotope envelope when the engine found one.

#include "explainer.h"
#include "formula_search.h"

#include <QJsonObject>

#include <span>
#include <utility>
#include <vector>

namespace velmora::formula {

// The envelope that a candidate's isotope pattern is scored against, from
// the isotope peaks the explanation finds (explain/isotope_envelopes.h), so
// that a candidate scores the same in velmora-cli formula --spectrum and in
// the formulas of an explanation: the monoisotopic peak, then each +k peak,
// the pieces of a resolved +k summed at their intensity-weighted m/z, up to
// the first k missing. isotopes holds (peak, k) pairs.
Envelope EnvelopeOfPeaks(std::span<const spectra::Peak> peaks, std::size_t mono,
                         std::span<const std::pair<std::size_t, int>> isotopes);

// The envelope of the ion at monoMz in a spectrum (peaks sorted by m/z): its
// monoisotopic peak the strongest within the tolerance, its isotope peaks
// those the explanation gives it when their spacing is of the ion's charge.
// Empty when no peak lies within the tolerance.
Envelope SpectrumEnvelope(std::span<const spectra::Peak> peaks, double monoMz, int charge,
                          const chemistry::Tolerance& tolerance);

// The query for the hypothesis: the strongest monoisotopic peak it explains,
// with its ion and the engine's tolerance; its isotope peaks (the rows of the
// same ion after it) as the envelope when there are at least two peaks in
// all. Without an explained peak, the neutral mass itself.
FormulaQuery HypothesisQuery(const explain::Explanation& explanation, const explain::Hypothesis& hypothesis,
                             const explain::ExplainRequest& request);

Expected<std::vector<FormulaCandidate>> HypothesisFormulas(const Decomposer& decomposer,
                                                           const explain::Explanation& explanation,
                                                           const explain::Hypothesis& hypothesis,
                                                           const explain::ExplainRequest& request, RuleSet rules,
                                                           int top);

// Adds "formulas", the first `top` candidates (golden rules, default
// ranges of the decomposer) as CandidatesJson gives them, to each entry of
// the "hypotheses" array of an explanation's JSON report, whose entries stand
// in the order of explanation.hypotheses.
void AddHypothesisFormulas(QJsonObject& report, const explain::Explanation& explanation,
                           const explain::ExplainRequest& request, const Decomposer& decomposer, int top);

}  // namespace velmora::formula
