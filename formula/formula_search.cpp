#include "formula_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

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

namespace {

bool RanksBefore(const FormulaCandidate& x, const FormulaCandidate& y) {
  if (x.score != y.score) return x.score > y.score;
  if (std::abs(x.errorPpm) != std::abs(y.errorPpm)) return std::abs(x.errorPpm) < std::abs(y.errorPpm);
  return x.formula < y.formula;
}

// The best `top` candidates as they are found, by the ranking and then by
// the order found (as the stable ranking of all of them keeps it): a heap
// whose first is the worst kept. A formula's text is written only when two
// candidates tie before it.
class BestCandidates {
 public:
  BestCandidates(const ElementRanges& ranges, std::size_t top) : ranges_(ranges), top_(top) {}

  void Offer(FormulaCandidate candidate) {
    Entry entry{std::move(candidate), found_++};
    if (kept_.size() < top_) {
      kept_.push_back(std::move(entry));
      std::push_heap(kept_.begin(), kept_.end(), Worse());
      return;
    }
    if (!Before(entry, kept_.front())) return;
    std::pop_heap(kept_.begin(), kept_.end(), Worse());
    kept_.back() = std::move(entry);
    std::push_heap(kept_.begin(), kept_.end(), Worse());
  }

  std::vector<FormulaCandidate> Take() {
    std::sort(kept_.begin(), kept_.end(), [this](Entry& a, Entry& b) { return Before(a, b); });
    std::vector<FormulaCandidate> best;
    for (Entry& entry : kept_) best.push_back(std::move(entry.candidate));
    return best;
  }

 private:
  struct Entry {
    FormulaCandidate candidate;
    std::size_t order;
  };
  void Name(FormulaCandidate& candidate) const {
    if (candidate.formula.isEmpty()) candidate.formula = HillFormula(ranges_, candidate.counts);
  }
  bool Before(Entry& a, Entry& b) const {
    const FormulaCandidate& x = a.candidate;
    const FormulaCandidate& y = b.candidate;
    if (x.score != y.score) return x.score > y.score;
    if (std::abs(x.errorPpm) != std::abs(y.errorPpm)) return std::abs(x.errorPpm) < std::abs(y.errorPpm);
    Name(a.candidate);
    Name(b.candidate);
    if (x.formula != y.formula) return x.formula < y.formula;
    return a.order < b.order;
  }
  // The heap's order: the better one is the lesser, so the worst comes first.
  struct Order {
    const BestCandidates* self;
    bool operator()(Entry& a, Entry& b) const { return self->Before(a, b); }
  };
  Order Worse() const { return Order{this}; }

  const ElementRanges& ranges_;
  std::size_t top_;
  std::size_t found_ = 0;
  std::vector<Entry> kept_;
};

}  // namespace

void RankCandidates(std::vector<FormulaCandidate>& candidates, int top) {
  std::stable_sort(candidates.begin(), candidates.end(), RanksBefore);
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
  std::optional<BestCandidates> best;
  if (query.top > 0) best.emplace(ranges, static_cast<std::size_t>(query.top));
  bool tooMany = false;
  decomposer.DecomposeWhile(neutral, [&](std::span<const int> counts, double mass) {
    const double theoretical = Observable(query, mass);
    if (!query.tolerance.Accepts(query.observed, theoretical)) return true;
    if (rules.FirstBroken(counts)) return true;
    const std::vector<chemistry::AtomCount> atoms = IonAtoms(ranges, counts, query.ion);
    // An ion cannot lose atoms that its molecules do not hold.
    if (AnyNegative(atoms)) return true;
    std::vector<std::vector<chemistry::AtomCount>> moreAtoms;
    for (const IonEnvelope& more : query.moreIons) {
      moreAtoms.push_back(IonAtoms(ranges, counts, more.ion));
      if (AnyNegative(moreAtoms.back())) return true;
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
    if (query.alsoScore) query.alsoScore(candidate);
    if (best) {
      best->Offer(std::move(candidate));
    } else if (candidates.size() == query.mostAll) {
      tooMany = true;
      return false;  // the rest of the window cannot change the answer
    } else {
      candidates.push_back(std::move(candidate));
    }
    return true;
  });
  if (tooMany) {
    return Failure{QStringLiteral("the window holds more than %1 formulas that pass the rules, too many to rank them "
                                  "all: narrow the tolerance or the element ranges, or keep only the best")
                       .arg(query.mostAll),
                   FailureKind::kRefused};
  }
  if (best) candidates = best->Take();
  for (FormulaCandidate& candidate : candidates)
    if (candidate.formula.isEmpty()) candidate.formula = HillFormula(ranges, candidate.counts);
  RankCandidates(candidates, query.top);
  return candidates;
}

}  // namespace velmora::formula
