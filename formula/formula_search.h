#pragma once

// Formula candidates for an observed mass: the decomposition, the chemical
// rules, the isotope score against an observed envelope, and one ranking.
//
// score = mass score + isotope score, both log-likelihood ratios against a
// perfect match (0 best): the mass score is -(error / s)^2 / 2 with s a third
// of the tolerance (the edge of the window is three standard deviations),
// the isotope score is IsotopeScore (0 without an envelope). Equal scores
// keep a stable order: smaller |error| first, then the formula text; ranks
// are consecutive.

#include "decomposer.h"
#include "expected.h"
#include "formula_rules.h"
#include "ion_species.h"
#include "isotope_score.h"
#include "mass_window.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace velmora::formula {

struct FormulaCandidate;

// Another ion of the same molecule with its envelope (peak 0 its
// monoisotopic ion), as the co-eluting ions of an LC-MS feature group give it.
struct IonEnvelope {
  chemistry::IonSpecies ion;
  Envelope envelope;
};

struct FormulaQuery {
  double observed = 0;  // the neutral mass, or the ion's m/z
  // What the observed m/z is of; none when the observed value is the
  // molecule's own monoisotopic mass.
  std::optional<chemistry::IonSpecies> ion;
  chemistry::Tolerance tolerance;  // of the observed value
  RuleSet rules = RuleSet::Golden();
  std::optional<Envelope> envelope;  // peak 0 is the observed monoisotopic ion
  // More ions of the molecule: each envelope's score is added to the
  // isotope score, and a formula that cannot form one of the ions (one
  // that loses atoms the molecule lacks) is dropped.
  std::vector<IonEnvelope> moreIons;
  IsotopeScoring scoring;
  int top = 20;  // 0 for all
  // With top 0, a window of more candidates (that pass the rules) than this
  // is refused: each takes a few hundred bytes, and its line of the report
  // as many again, so the most listed stay near 50 MB. With a top, only that
  // many are held at any time, however many the window holds.
  std::size_t mostAll = kMostAllCandidates;
  static constexpr std::size_t kMostAllCandidates = 100'000;
  // A further score of each candidate as it is found, before the best are
  // kept (the fragments of a product-ion spectrum): it fills the fields it
  // scores and adds itself to score.
  std::function<void(FormulaCandidate&)> alsoScore;
};

struct FormulaCandidate {
  int rank = 0;
  QString formula;  // the neutral molecule in Hill notation
  std::vector<int> counts;  // in the order of the decomposer's ranges
  double mass = 0;  // neutral monoisotopic mass
  double theoretical = 0;  // the theoretical m/z (or mass when neutral)
  double errorPpm = 0;  // observed - theoretical
  double errorMilliDalton = 0;
  double rdbe = 0;
  std::optional<double> isotopeScore;
  // With a product-ion spectrum: the fragment score and the share of the
  // fragment intensity its subformulas explain (fragments/), already in score.
  std::optional<double> fragmentScore;
  std::optional<double> explainedShare;
  QStringList compounds;  // known compounds of this formula, from a library
  double score = 0;
};

// The theoretical m/z of the query's ion for a neutral mass (the mass
// itself without an ion).
double Observable(const FormulaQuery& query, double neutralMass);

// Fails for a query that cannot be answered (a multimer below 1, a charge of
// 0, a nonpositive mass or tolerance).
Expected<std::vector<FormulaCandidate>> FindFormulas(const Decomposer& decomposer, const FormulaQuery& query);

// Sorts by score, best first, equal scores by |error| and then by formula
// text; keeps the first `top` (all for 0) and numbers them from 1.
void RankCandidates(std::vector<FormulaCandidate>& candidates, int top);

// Hill order: C, H, then the rest alphabetically; without carbon all
// alphabetically. A count of 1 is not written.
QString HillFormula(const ElementRanges& ranges, std::span<const int> counts);

}  // namespace velmora::formula
