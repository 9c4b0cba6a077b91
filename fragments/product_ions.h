#pragma once

// The explanation of a product-ion (MS2) spectrum with its fragments: each
// hypothesis of the precursor (an ion of the list at the precursor m/z) gets
// the formula candidates of its molecule (the given formula, or the
// decomposition of the precursor with the golden rules), each candidate is
// scored by its fragments (candidate_fragments.h), and the best one's
// fragment formulas and losses become the hypothesis's fragment rows. The
// hypotheses are ranked by
//
//   score = 5 + ln(prior) + fragment score of the best candidate
//
// (-10 for a hypothesis with no candidate while fragment peaks exist), so
// that the fragments a molecule explains decide, and the prior only among
// equals; then by more explained peaks, then by lower M. Spectra without a
// precursor are explained as explain::ExplainSpectrum does.

#include "candidate_fragments.h"
#include "decomposer.h"
#include "explainer.h"
#include "neutral_losses.h"

#include <vector>

namespace velmora::fragments {

struct ProductIonSettings {
  const LossList* losses = nullptr;  // the shipped list when none
  int mostLosses = 3;
  // How many candidates of each hypothesis are scored by their fragments,
  // best by mass first (0: all): the fragments decide among these.
  int scoredCandidates = 40;
  int keptCandidates = 5;  // kept per shown hypothesis, for the formulas of the JSON
};

struct ProductIonAnswer {
  explain::Explanation explanation;
  bool productIons = false;  // a precursor was known: the fragments were read
  // Per shown hypothesis, its candidates ranked with their fragment scores.
  std::vector<std::vector<formula::FormulaCandidate>> candidates;
};

// A precursor in the request, or an MS2 spectrum's own.
bool HasPrecursor(const spectra::Spectrum& spectrum, const explain::ExplainRequest& request);

Expected<ProductIonAnswer> ExplainWithFragments(const spectra::Spectrum& spectrum, const explain::ExplainRequest& request,
                                                spectra::Polarity mode, const formula::Decomposer& decomposer,
                                                const ProductIonSettings& settings = {});

// The fragment rows of one candidate's explanation.
std::vector<explain::FragmentRow> FragmentRows(const FragmentExplanation& fragments);

}  // namespace velmora::fragments
