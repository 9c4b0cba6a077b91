#include "hypothesis_formulas.h"

#include "formula_report.h"
#include "isotope_envelopes.h"
#include "ion_list.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace velmora::formula {

Envelope EnvelopeOfPeaks(std::span<const spectra::Peak> peaks, std::size_t mono,
                         std::span<const std::pair<std::size_t, int>> isotopes) {
  Envelope envelope{{peaks[mono].mz, peaks[mono].intensity}};
  for (int k = 1;; ++k) {
    double intensity = 0;
    double weighted = 0;
    for (const auto& [peak, isotope] : isotopes) {
      if (isotope != k || peak >= peaks.size()) continue;
      intensity += peaks[peak].intensity;
      weighted += peaks[peak].mz * peaks[peak].intensity;
    }
    if (!(intensity > 0)) break;  // a gap ends the envelope
    envelope.push_back({weighted / intensity, intensity});
  }
  return envelope;
}

Envelope SpectrumEnvelope(std::span<const spectra::Peak> peaks, double monoMz, int charge,
                          const chemistry::Tolerance& tolerance) {
  const double reach = tolerance.AbsoluteAt(monoMz);
  std::optional<std::size_t> mono;
  for (std::size_t i = 0; i < peaks.size(); ++i)
    if (std::abs(peaks[i].mz - monoMz) <= reach && peaks[i].intensity > 0 &&
        (!mono || peaks[i].intensity > peaks[*mono].intensity))
      mono = i;
  if (!mono) return {};
  const int size = std::abs(charge);
  const explain::EnvelopeMap map =
      explain::FindEnvelopes(peaks, tolerance, std::max(size, explain::IonLimits{}.maxCharge));
  const explain::Envelope& found = map.envelopes[*mono];
  std::vector<std::pair<std::size_t, int>> isotopes;
  if (found.charge == size)
    for (const explain::IsotopePeak& isotope : found.isotopes) isotopes.emplace_back(isotope.peak, isotope.isotope);
  return EnvelopeOfPeaks(peaks, *mono, isotopes);
}

FormulaQuery HypothesisQuery(const explain::Explanation& explanation, const explain::Hypothesis& hypothesis,
                             const explain::ExplainRequest& request) {
  FormulaQuery query;
  query.tolerance = request.tolerance;
  query.observed = hypothesis.neutralMass;
  const explain::PeakRow* strongest = nullptr;
  for (const explain::PeakRow& row : hypothesis.rows) {
    if (row.isotope != 0 || row.ion >= request.ions.size() || row.peak >= explanation.peaks.size()) continue;
    if (!strongest || explanation.peaks[row.peak].intensity > explanation.peaks[strongest->peak].intensity) {
      strongest = &row;
    }
  }
  if (!strongest) return query;
  query.observed = explanation.peaks[strongest->peak].mz;
  query.ion = request.ions[strongest->ion].species;

  // The isotope rows of the same ion that follow its monoisotopic row.
  std::vector<std::pair<std::size_t, int>> isotopes;
  const auto start = hypothesis.rows.begin() + (strongest - hypothesis.rows.data()) + 1;
  for (auto it = start; it != hypothesis.rows.end() && it->isotope != 0; ++it)
    if (it->ion == strongest->ion) isotopes.emplace_back(it->peak, it->isotope);
  Envelope envelope = EnvelopeOfPeaks(explanation.peaks, strongest->peak, isotopes);
  if (envelope.size() >= 2) query.envelope = std::move(envelope);
  return query;
}

Expected<std::vector<FormulaCandidate>> HypothesisFormulas(const Decomposer& decomposer,
                                                           const explain::Explanation& explanation,
                                                           const explain::Hypothesis& hypothesis,
                                                           const explain::ExplainRequest& request, RuleSet rules,
                                                           int top) {
  FormulaQuery query = HypothesisQuery(explanation, hypothesis, request);
  query.rules = rules;
  query.top = top;
  return FindFormulas(decomposer, query);
}

void AddHypothesisFormulas(QJsonObject& report, const explain::Explanation& explanation,
                           const explain::ExplainRequest& request, const Decomposer& decomposer, int top) {
  QJsonArray hypotheses = report[u"hypotheses"].toArray();
  for (qsizetype i = 0; i < hypotheses.size() && i < static_cast<qsizetype>(explanation.hypotheses.size()); ++i) {
    QJsonObject entry = hypotheses[i].toObject();
    const auto candidates =
        HypothesisFormulas(decomposer, explanation, explanation.hypotheses[i], request, RuleSet::Golden(), top);
    entry[u"formulas"] = candidates ? CandidatesJson(*candidates) : QJsonArray();
    hypotheses[i] = entry;
  }
  report[u"hypotheses"] = hypotheses;
}

}  // namespace velmora::formula
