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

#include <span>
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

// The fragment explanation of one candidate; a candidate whose ion would
// lose atoms it lacks explains nothing.
FragmentExplanation CandidateFragments(const formula::ElementRanges& ranges, const formula::FormulaCandidate& candidate,
                                       const ProductIonSpectrum& spectrum, const LossList& losses,
                                       const FragmentSettings& settings);

// Adds each candidate's fragment score (and explained share) to it and ranks
// them again, keeping the first `top` (all for 0).
void ScoreByFragments(std::vector<formula::FormulaCandidate>& candidates, const formula::ElementRanges& ranges,
                      const ProductIonSpectrum& spectrum, const LossList& losses, const FragmentSettings& settings,
                      int top);

}  // namespace velmora::fragments
