#include "formula_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmora::formula {
namespace {

Failure Refused(const QString& message) { return Failure{message, FailureKind::kInvalidInput}; }

// The atoms of the observed ion: n times the molecule, then the change.
std::vector<chemistry::AtomCount> IonAtoms(const ElementRanges& ranges, std::span<const int> counts,
                                const std::optional<chemistry::IonSpecies>& ion) {
  std::vector<chemistry::AtomCount> atoms;
  const int multimer = ion ? ion->multimer : 1;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (counts[i] != 0) atoms.push_back({ranges[i].element, counts[i] * multimer});
  }
  if (!ion) return atoms;
  for (const chemistry::ElementCount& change : ion->delta.Counts()) {
    const Element* element = chemistry::FindElement(change.symbol);
    auto it = std::find_if(atoms.begin(), atoms.end(), [&](const chemistry::AtomCount& a) { return a.element == element; });
    if (it == atoms.end()) atoms.push_back({element, change.count});
    else it->count += change.count;
  }
  return atoms;
}

bool AnyNegative(const std::vector<chemistry::AtomCount>& atoms) {
  return std::any_of(atoms.begin(), atoms.end(), [](const chemistry::AtomCount& a) { return a.count < 0; });
}

}  // namespace

double Observable(const FormulaQuery& query, double neutralMass) {
  return query.ion ? chemistry::IonMz(*query.ion, neutralMass) : neutralMass;
}

QString HillFormula(const ElementRanges& ranges, std::span<const int> counts) {
  chemistry::Formula formula;
  for (std::size_t i = 0; i < ranges.size(); ++i) formula.Add(ranges[i].element->symbol, counts[i]);
  return chemistry::HillNotation(formula);
}

void RankCandidates(std::vector<FormulaCandidate>& candidates, int top) {
  std::stable_sort(candidates.begin(), candidates.end(), [](const FormulaCandidate& x, const FormulaCandidate& y) {
    if (x.score != y.score) return x.score > y.score;
    if (std::abs(x.errorPpm) != std::abs(y.errorPpm)) return std::abs(x.errorPpm) < std::abs(y.errorPpm);
    return x.formula < y.formula;
  });
  if (top > 0 && candidates.size() > static_cast<std::size_t>(top)) candidates.resize(top);
  for (std::size_t i = 0; i < candidates.size(); ++i) candidates[i].rank = static_cast<int>(i) + 1;
}

Expected<std::vector<FormulaCandidate>> FindFormulas(const Decomposer& decomposer, const FormulaQuery& query) {
  if (query.ion && query.ion->multimer < 1) return Refused(QStringLiteral("the ion must hold at least one molecule"));
  if (query.ion && query.ion->charge == 0) return Refused(QStringLiteral("the ion must carry a charge"));
  if (!(query.observed > 0) || !std::isfinite(query.observed)) {
    return Refused(QStringLiteral("the observed mass must be a positive number"));
  }
  if (!(query.tolerance.value > 0) || !std::isfinite(query.tolerance.value)) {
    return Refused(QStringLiteral("the tolerance must be a positive number"));
  }
  const ElementRanges& ranges = decomposer.ranges();
  const FormulaRules rules(ranges, query.rules);
  const MassWindow observable = TheoreticalWindow(query.observed, query.tolerance);
  const MassWindow neutral = query.ion ? MassWindow{chemistry::NeutralMass(*query.ion, observable.lowest),
                                                    chemistry::NeutralMass(*query.ion, observable.highest)}
                                       : observable;
  const bool withEnvelope = query.envelope && !query.envelope->empty();
  for (const IonEnvelope& more : query.moreIons) {
    if (more.ion.multimer < 1 || more.ion.charge == 0) return Refused(QStringLiteral("every ion must hold a molecule and a charge"));
  }
  // A third of the window in the unit of the tolerance.
  const double massSd = query.tolerance.value / 3;

  std::vector<FormulaCandidate> candidates;
  decomposer.Decompose(neutral, [&](std::span<const int> counts, double mass) {
    const double theoretical = Observable(query, mass);
    if (!query.tolerance.Accepts(query.observed, theoretical)) return;
    if (rules.FirstBroken(counts)) return;
    const std::vector<chemistry::AtomCount> atoms = IonAtoms(ranges, counts, query.ion);
    // An ion cannot lose atoms that its molecules do not hold.
    if (AnyNegative(atoms)) return;
    std::vector<std::vector<chemistry::AtomCount>> moreAtoms;
    for (const IonEnvelope& more : query.moreIons) {
      moreAtoms.push_back(IonAtoms(ranges, counts, more.ion));
      if (AnyNegative(moreAtoms.back())) return;
    }
    FormulaCandidate candidate;
    candidate.counts.assign(counts.begin(), counts.end());
    candidate.mass = mass;
    candidate.theoretical = theoretical;
    candidate.errorPpm = chemistry::ErrorPpm(query.observed, theoretical);
    candidate.errorMilliDalton = chemistry::ErrorMilliDalton(query.observed, theoretical);
    candidate.rdbe = rules.Rdbe(counts);
    const double error = query.tolerance.unit == chemistry::Tolerance::Unit::kPpm ? candidate.errorPpm
                                                                           : candidate.errorMilliDalton / 1e3;
    candidate.score = -0.5 * (error / massSd) * (error / massSd);
    if (withEnvelope) {
      candidate.isotopeScore = IsotopeScore(chemistry::IsotopePattern(atoms, query.ion ? query.ion->charge : 0), *query.envelope, query.scoring);
      candidate.score += *candidate.isotopeScore;
    }
    for (std::size_t k = 0; k < query.moreIons.size(); ++k) {
      const IonEnvelope& more = query.moreIons[k];
      if (more.envelope.empty()) continue;
      const double score = IsotopeScore(chemistry::IsotopePattern(moreAtoms[k], more.ion.charge), more.envelope, query.scoring);
      candidate.isotopeScore = candidate.isotopeScore.value_or(0) + score;
      candidate.score += score;
    }
    candidates.push_back(std::move(candidate));
  });

  for (FormulaCandidate& candidate : candidates) candidate.formula = HillFormula(ranges, candidate.counts);
  RankCandidates(candidates, query.top);
  return candidates;
}

}  // namespace velmora::formula
