#include "candidate_fragments.h"

namespace velmora::fragments {

chemistry::Formula PrecursorAtoms(const formula::ElementRanges& ranges, std::span<const int> counts,
                                const chemistry::IonSpecies& ion) {
  chemistry::Formula atoms;
  for (std::size_t i = 0; i < ranges.size() && i < counts.size(); ++i)
    atoms.Add(ranges[i].element->symbol, counts[i] * ion.multimer);
  atoms.Add(ion.delta);
  return atoms;
}

FragmentCache::Key FragmentCache::KeyOf(const PrecursorIon& precursor) {
  return {chemistry::HillNotation(precursor.atoms), precursor.charge, precursor.mz};
}

const FragmentExplanation* FragmentCache::Find(const PrecursorIon& precursor) const {
  const auto it = kept_.find(KeyOf(precursor));
  return it == kept_.end() ? nullptr : &it->second;
}

const FragmentExplanation& FragmentCache::Keep(const PrecursorIon& precursor, FragmentExplanation explanation) {
  return kept_.insert_or_assign(KeyOf(precursor), std::move(explanation)).first->second;
}

FragmentReader& FragmentCache::Reader(std::span<const spectra::Peak> peaks, const LossList& losses,
                                      const FragmentSettings& settings) {
  if (!reader_) reader_ = std::make_unique<FragmentReader>(peaks, losses, settings);
  return *reader_;
}

FragmentExplanation CandidateFragments(const formula::ElementRanges& ranges, const formula::FormulaCandidate& candidate,
                                       const ProductIonSpectrum& spectrum, const LossList& losses,
                                       const FragmentSettings& settings, FragmentCache* cache) {
  PrecursorIon precursor{PrecursorAtoms(ranges, candidate.counts, spectrum.ion), spectrum.ion.charge,
                         spectrum.precursorMz};
  // An ion that loses atoms it lacks is refused below, never kept.
  if (cache && cache->keeps() && !precursor.atoms.HasNegativeCount()) {
    if (const FragmentExplanation* kept = cache->Find(precursor)) return *kept;
  }
  auto explained = cache ? cache->Reader(spectrum.peaks, losses, settings).Explain(precursor)
                         : ExplainFragments(spectrum.peaks, precursor, losses, settings);
  if (explained) {
    if (cache && cache->keeps()) return cache->Keep(precursor, std::move(*explained));
    return std::move(*explained);
  }
  FragmentExplanation nothing;
  for (const spectra::Peak& peak : spectrum.peaks) {
    if (peak.mz < spectrum.precursorMz - settings.tolerance.AbsoluteAt(spectrum.precursorMz) && peak.intensity > 0) {
      ++nothing.fragmentPeaks;
      nothing.fragmentIntensity += peak.intensity;
    }
  }
  nothing.score = nothing.fragmentPeaks > 0 ? -kExplainedWeight : 0;
  return nothing;
}

void AddFragmentScore(formula::FormulaCandidate& candidate, const formula::ElementRanges& ranges,
                      const ProductIonSpectrum& spectrum, const LossList& losses, const FragmentSettings& settings,
                      FragmentCache* cache) {
  const FragmentExplanation fragments = CandidateFragments(ranges, candidate, spectrum, losses, settings, cache);
  candidate.fragmentScore = fragments.score;
  if (fragments.fragmentPeaks > 0) candidate.explainedShare = fragments.explainedIntensityShare;
  candidate.score += fragments.score;
}

void ScoreByFragments(std::vector<formula::FormulaCandidate>& candidates, const formula::ElementRanges& ranges,
                      const ProductIonSpectrum& spectrum, const LossList& losses, const FragmentSettings& settings,
                      int top, FragmentCache* cache) {
  FragmentCache local;  // the chains of losses found once for all the candidates
  if (!cache) cache = &local;
  for (formula::FormulaCandidate& candidate : candidates)
    AddFragmentScore(candidate, ranges, spectrum, losses, settings, cache);
  formula::RankCandidates(candidates, top);
}

}  // namespace velmora::fragments
