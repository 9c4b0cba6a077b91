#pragma once

// Formula candidates of a product-ion spectrum's precursor, scored by the
// fragments their subformulas explain:
//
//   score = mass score + isotope score + fragment score
//
// the first two as formula_search.h gives them, the fragment score as
// fragment_explainer.h gives it for the candidate's precursor ion.

#include "formula_search.h"
#include "fragment_explainer.h"
#include "ion_species.h"

#include <QString>

#include <map>
#include <memory>
#include <span>
#include <tuple>
#include <vector>

namespace velmora::fragments {

struct ProductIonSpectrum {
  std::span<const spectra::Peak> peaks;  // sorted by m/z
  double precursorMz = 0;
  chemistry::IonSpecies ion;  // of the precursor
};

// The atoms of the precursor ion of a candidate: n times the molecule, then
// the ion's change.
chemistry::Formula PrecursorAtoms(const formula::ElementRanges& ranges, std::span<const int> counts,
                                const chemistry::IonSpecies& ion);

// The fragment explanations of the precursor ions already read, for one
// spectrum's peaks, one loss list and one set of settings: the hypotheses of
// a product-ion spectrum share most of their precursor ions ([M+H]+ of M is
// [M+H-H2O]+ of M + H2O), and each ion's fragments are read once.
class FragmentCache {
 public:
  // Without keeping, only the reader is shared: for candidates whose
  // precursor ions all differ (those of one formula search), whose
  // explanations would be kept for nothing, and the memory would follow
  // the formulas of the window.
  explicit FragmentCache(bool keepExplanations = true) : keep_(keepExplanations) {}
  bool keeps() const { return keep_; }

  const FragmentExplanation* Find(const PrecursorIon& precursor) const;
  const FragmentExplanation& Keep(const PrecursorIon& precursor, FragmentExplanation explanation);

  // The reader of this spectrum's fragments, made on first use; the peaks
  // and losses must outlive the cache.
  FragmentReader& Reader(std::span<const spectra::Peak> peaks, const LossList& losses, const FragmentSettings& settings);

 private:
  using Key = std::tuple<QString, int, double>;  // the ion's atoms, its charge and m/z
  static Key KeyOf(const PrecursorIon& precursor);
  bool keep_ = true;
  std::map<Key, FragmentExplanation> kept_;
  std::unique_ptr<FragmentReader> reader_;
};

// The fragment explanation of one candidate; a candidate whose ion would
// lose atoms it lacks explains nothing. With a cache, one that serves only
// this spectrum, losses and settings.
FragmentExplanation CandidateFragments(const formula::ElementRanges& ranges, const formula::FormulaCandidate& candidate,
                                       const ProductIonSpectrum& spectrum, const LossList& losses,
                                       const FragmentSettings& settings, FragmentCache* cache = nullptr);

// Adds the candidate's fragment score (and explained share) to it: as a
// formula search's alsoScore, every candidate is weighed by its fragments
// before the best are kept.
void AddFragmentScore(formula::FormulaCandidate& candidate, const formula::ElementRanges& ranges,
                      const ProductIonSpectrum& spectrum, const LossList& losses, const FragmentSettings& settings,
                      FragmentCache* cache = nullptr);

// Adds each candidate's fragment score (and explained share) to it and ranks
// them again, keeping the first `top` (all for 0).
void ScoreByFragments(std::vector<formula::FormulaCandidate>& candidates, const formula::ElementRanges& ranges,
                      const ProductIonSpectrum& spectrum, const LossList& losses, const FragmentSettings& settings,
                      int top, FragmentCache* cache = nullptr);

}  // namespace velmora::fragments
