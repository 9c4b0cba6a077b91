/*
 * Explains a product-ion spectrum by ranking hypotheses about its precursor, each backed by
 * candidate formulas that are weighed by how well they explain the fragment peaks. A spectrum
 * without a usable precursor gets the plain explanation instead. Otherwise each hypothesis takes
 * on the fragment score of its best candidate, and the list is then sorted, cut and numbered
 * again. Work is saved at two levels, among the candidates of a hypothesis and among the
 * hypotheses; both cuts hold only while a fragment score can lower a total but never raise it.
 */
#include "product_ions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <queue>

namespace velmora::fragments {
namespace {

constexpr double kScoreResolution = 1e4;  // scores compare as printed, to 4 decimals

// Rounding to integers makes near-equal scores tie exactly: 0.12336 and 0.12344 both give 1234. It
// also keeps the sort order consistent, which comparing doubles within a tolerance would not.
std::int64_t ScoreKey(double score) { return std::llround(score * kScoreResolution); }

// The given formula as the one candidate, in ranges of its own elements.
formula::FormulaCandidate GivenCandidate(const chemistry::Formula& given, formula::ElementRanges& ranges,
                                         double observedMz, const chemistry::IonSpecies& ion) {
  formula::FormulaCandidate candidate;
  for (const chemistry::ElementCount& e : given.Counts()) {
    const chemistry::Element* element = chemistry::FindElement(e.symbol);
    // An unknown element is skipped in both lists, since counts[i] must belong to ranges[i].
    if (!element) continue;
    ranges.push_back({element, e.count, e.count});
    candidate.counts.push_back(e.count);
  }
  candidate.formula = chemistry::HillNotation(given);
  candidate.mass = chemistry::MonoisotopicMass(given);
  candidate.theoretical = chemistry::IonMz(ion, candidate.mass);
  candidate.errorPpm = chemistry::ErrorPpm(observedMz, candidate.theoretical);
  candidate.errorMilliDalton = chemistry::ErrorMilliDalton(observedMz, candidate.theoretical);
  candidate.rank = 1;
  return candidate;
}

// As ScoreByFragments, where only the first `kept` of the ranking are wanted:
// the candidates are weighed from the best before their fragments down, and
// once `kept` of them score above the next one's score before its fragments
// (a fragment score is never above 0), the rest could never rank among the
// first `kept` and are dropped unweighed.
void ScoreFirstByFragments(std::vector<formula::FormulaCandidate>& candidates, const formula::ElementRanges& ranges,
                           const ProductIonSpectrum& spectrum, const LossList& losses, const FragmentSettings& settings,
                           int kept, FragmentCache& cache) {
  // Without a limit there is no score to cut against, so every candidate is weighed.
  if (kept <= 0) {
    ScoreByFragments(candidates, ranges, spectrum, losses, settings, 0, &cache);
    return;
  }
  std::vector<std::size_t> order(candidates.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return candidates[a].score > candidates[b].score; });
  // A min-heap: once it holds `kept` scores, its top is the worst of them, the one that the next
  // candidate has to reach.
  std::priority_queue<double, std::vector<double>, std::greater<>> best;  // the `kept` best scores so far
  std::vector<char> weighed(candidates.size(), 0);
  for (const std::size_t c : order) {
    formula::FormulaCandidate& candidate = candidates[c];
    // Strictly below, because an equal score could still tie if its fragments cost nothing. With
    // `kept` 2 and weighed scores -2 and -2.5, a next candidate at -5 ends the loop, and those
    // after it start no higher.
    if (best.size() == static_cast<std::size_t>(kept) && candidate.score < best.top()) break;
    const FragmentExplanation fragments = CandidateFragments(ranges, candidate, spectrum, losses, settings, &cache);
    candidate.fragmentScore = fragments.score;
    // Left unset when there are no fragment peaks, which keeps "nothing to explain" apart from a
    // share of 0.
    if (fragments.fragmentPeaks > 0) candidate.explainedShare = fragments.explainedIntensityShare;
    candidate.score += fragments.score;
    weighed[c] = 1;
    best.push(candidate.score);
    if (best.size() > static_cast<std::size_t>(kept)) best.pop();
  }
  std::vector<formula::FormulaCandidate> weighedOnes;
  for (std::size_t c = 0; c < candidates.size(); ++c)
    if (weighed[c]) weighedOnes.push_back(std::move(candidates[c]));
  candidates = std::move(weighedOnes);
  formula::RankCandidates(candidates, 0);
}

}  // namespace

// A precursor given in the request counts at any MS level; the spectrum's own counts only from
// level 2 up.
bool HasPrecursor(const spectra::Spectrum& spectrum, const explain::ExplainRequest& request) {
  return request.precursorMz || (spectrum.msLevel >= 2 && spectrum.precursorMz);
}

std::vector<explain::FragmentRow> FragmentRows(const FragmentExplanation& fragments) {
  std::vector<explain::FragmentRow> rows;
  for (const FragmentMatch& m : fragments.matches)
    rows.push_back({m.peak, m.charge, m.isotope, FragmentNotation(m), m.loss, m.theoreticalMz, m.errorPpm,
                    m.errorMilliDalton});
  return rows;
}

Expected<ProductIonAnswer> ExplainWithFragments(const spectra::Spectrum& spectrum, const explain::ExplainRequest& request,
                                                spectra::Polarity mode, const formula::Decomposer& decomposer,
                                                const ProductIonSettings& settings) {
  ProductIonAnswer answer;
  if (!HasPrecursor(spectrum, request)) {
    auto explanation = explain::ExplainSpectrum(spectrum, request, mode);
    if (!explanation) return explanation.failure();
    answer.explanation = std::move(*explanation);
    return answer;
  }
  // Every hypothesis is weighed by its fragments before the top is taken.
  explain::ExplainRequest all = request;
  all.top = 1000000;
  auto explained = explain::ExplainSpectrum(spectrum, all, mode);
  if (!explained) return explained.failure();
  answer.productIons = true;
  explain::Explanation& explanation = *explained;
  const LossList& losses = settings.losses ? *settings.losses : ShippedLosses();
  FragmentSettings fragmentSettings{request.tolerance, settings.mostLosses};

  std::vector<std::vector<formula::FormulaCandidate>> candidates(explanation.hypotheses.size());
  FragmentCache cache;  // of this spectrum's peaks, losses and settings
  // A fragment score is never above 0, so a hypothesis whose score before
  // its fragments stays below the shown ones' scores after theirs can never
  // be shown: it is left out unscored. The hypotheses are weighed from the
  // highest score before fragments down, keeping the best `top` after.
  std::vector<std::size_t> byPrior(explanation.hypotheses.size());
  std::iota(byPrior.begin(), byPrior.end(), std::size_t{0});
  std::stable_sort(byPrior.begin(), byPrior.end(), [&](std::size_t a, std::size_t b) {
    return explanation.hypotheses[a].score > explanation.hypotheses[b].score;
  });
  // At least 1, so that the loop below never reads the top of an empty heap.
  const std::size_t shownCount = static_cast<std::size_t>(std::max(1, request.top));
  std::priority_queue<std::int64_t, std::vector<std::int64_t>, std::greater<>> best;  // the best keys so far
  std::vector<char> leftOut(explanation.hypotheses.size(), 0);
  for (const std::size_t h : byPrior) {
    explain::Hypothesis& hypothesis = explanation.hypotheses[h];
    // Without a row there is no precursor peak to work from; the hypothesis keeps its score and
    // still takes part in the final sort.
    if (hypothesis.rows.empty()) continue;
    // Compared as keys, since hypotheses that tie with the last shown one are shown too. With one
    // to show, a hypothesis falling from 0.9 to 0.6 sets the bar at 6000, and one starting at 0.5
    // (5000) is left out.
    if (best.size() == shownCount && ScoreKey(hypothesis.score) < best.top()) {
      leftOut[h] = 1;
      // Not a break: each later hypothesis must be marked as well, or it would enter the final
      // sort with a score that its fragments never lowered.
      continue;
    }
    // Reads the score when called, so it must run after the fragments have changed it.
    const auto keep = [&] {
      best.push(ScoreKey(hypothesis.score));
      if (best.size() > shownCount) best.pop();
    };
    const explain::PeakRow& precursorRow = hypothesis.rows.front();
    const chemistry::IonSpecies& ion = request.ions[precursorRow.ion].species;
    const double precursorMz = explanation.peaks[precursorRow.peak].mz;
    const ProductIonSpectrum product{explanation.peaks, precursorMz, ion};

    // Declared outside the branch because `ranges` may point to it until the fragment rows are
    // built.
    formula::ElementRanges givenRanges;
    const formula::ElementRanges* ranges = &decomposer.ranges();
    std::vector<formula::FormulaCandidate>& list = candidates[h];
    if (request.formula) {
      // A given formula skips the mass search: its mass error is recorded but does not exclude it
      // here.
      list.push_back(GivenCandidate(*request.formula, givenRanges, precursorMz, ion));
      ranges = &givenRanges;
    } else {
      formula::FormulaQuery query;
      query.observed = precursorMz;
      query.ion = ion;
      query.tolerance = request.tolerance;
      query.top = settings.scoredCandidates;
      auto found = formula::FindFormulas(decomposer, query);
      // A failed search leaves the list empty and is treated like one that found nothing.
      if (found) list = std::move(*found);
    }
    ScoreFirstByFragments(list, *ranges, product, losses, fragmentSettings, settings.keptCandidates, cache);
    if (list.empty()) {
      bool fragmentPeaks = false;
      for (const spectra::Peak& peak : explanation.peaks)
        fragmentPeaks = fragmentPeaks || (peak.mz < precursorMz - request.tolerance.AbsoluteAt(precursorMz) && peak.intensity > 0);
      // With no candidate at all, the hypothesis pays a fixed price if there are peaks below the
      // precursor to explain; otherwise it would outrank those whose fragments were weighed.
      if (fragmentPeaks) hypothesis.score -= kExplainedWeight;
      keep();
      continue;
    }
    // The list comes back ranked, so its front is the best candidate. Only that candidate's
    // fragment score is added, not its whole score.
    hypothesis.score += *list.front().fragmentScore;
    hypothesis.fragments =
        FragmentRows(CandidateFragments(*ranges, list.front(), product, losses, fragmentSettings, &cache));
    // One for the precursor plus the fragment rows that are not isotope peaks: rows with isotope
    // 0, 1 and 0 give 3.
    hypothesis.explainedPeaks = 1 + static_cast<int>(std::count_if(
        hypothesis.fragments.begin(), hypothesis.fragments.end(), [](const explain::FragmentRow& r) { return r.isotope == 0; }));
    keep();
  }

  std::vector<std::size_t> order;
  for (std::size_t h = 0; h < explanation.hypotheses.size(); ++h)
    if (!leftOut[h]) order.push_back(h);
  // Equal keys are settled by more explained peaks, then by the lower neutral mass.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const explain::Hypothesis& x = explanation.hypotheses[a];
    const explain::Hypothesis& y = explanation.hypotheses[b];
    const auto kx = ScoreKey(x.score);
    const auto ky = ScoreKey(y.score);
    if (kx != ky) return kx > ky;
    if (x.explainedPeaks != y.explainedPeaks) return x.explainedPeaks > y.explainedPeaks;
    return x.neutralMass < y.neutralMass;
  });
  std::vector<explain::Hypothesis> shown;
  for (std::size_t i = 0; i < order.size(); ++i) {
    explain::Hypothesis& hypothesis = explanation.hypotheses[order[i]];
    // Ties with the last shown hypothesis go past the limit: with top 1, keys 6000, 6000 and 5900
    // show two, ranked 1 and 2.
    if (static_cast<int>(i) >= request.top && ScoreKey(hypothesis.score) != ScoreKey(shown.back().score)) break;
    hypothesis.rank = static_cast<int>(i) + 1;
    std::vector<formula::FormulaCandidate>& list = candidates[order[i]];
    formula::RankCandidates(list, settings.keptCandidates);
    // Pushed in step with `shown`, so candidates[i] belongs to hypothesis i of the answer.
    answer.candidates.push_back(std::move(list));
    shown.push_back(std::move(hypothesis));
  }
  explanation.hypotheses = std::move(shown);
  // The earlier list of unexplained peaks knew nothing of fragment rows and covered hypotheses
  // since dropped, so it is rebuilt from the shown ones alone.
  std::vector<bool> used(explanation.peaks.size(), false);
  for (const explain::Hypothesis& hypothesis : explanation.hypotheses) {
    for (const explain::PeakRow& row : hypothesis.rows) used[row.peak] = true;
    for (const explain::FragmentRow& row : hypothesis.fragments) used[row.peak] = true;
  }
  explanation.unexplained.clear();
  for (std::size_t k = 0; k < used.size(); ++k)
    if (!used[k]) explanation.unexplained.push_back(k);
  answer.explanation = std::move(explanation);
  return answer;
}

}  // namespace velmora::fragments
