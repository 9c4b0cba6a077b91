#include "isotope_envelopes.h"


#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace velmora::explain {
namespace {

constexpr double kFineStructureSlack = 0.0015;
// An envelope is followed as far as a formula's pattern reaches.
constexpr int kMaxIsotope = chemistry::kFormulaPatternLast;

double FirstBound(double ionMass) { return 0.0012 * ionMass + 0.1; }

// The peak nearest to `target` within `window`, if it is free; `peaks` is sorted by m/z.
std::optional<std::size_t> Nearest(std::span<const spectra::Peak> peaks, double target, double window) {
  const auto low = std::lower_bound(peaks.begin(), peaks.end(), target - window,
                                    [](const spectra::Peak& p, double mz) { return p.mz < mz; });
  std::optional<std::size_t> best;
  double bestDistance = window;
  for (auto at = low; at != peaks.end() && at->mz <= target + window; ++at) {
    const double distance = std::abs(at->mz - target);
    if (distance <= bestDistance) {
      bestDistance = distance;
      best = static_cast<std::size_t>(at - peaks.begin());
    }
  }
  return best;
}

}  // namespace

bool EnvelopeMap::AllowsCharge(std::size_t peak, int charge) const {
  const int own = envelopes[peak].charge;
  return own == 0 || own == std::abs(charge);
}

EnvelopeMap FindEnvelopes(std::span<const spectra::Peak> peaks, const chemistry::Tolerance& tolerance, int maxCharge) {
  EnvelopeMap map;
  map.envelopes.resize(peaks.size());
  map.monoisotopicOf.resize(peaks.size());
  auto window = [&](double mz, double target, int z) {
    return tolerance.AbsoluteAt(mz) + tolerance.AbsoluteAt(target) + kFineStructureSlack / z;
  };
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    if (map.monoisotopicOf[i]) continue;
    const double mz = peaks[i].mz;
    const double intensity = peaks[i].intensity;
    for (int z = std::max(1, maxCharge); z >= 1; --z) {
      const double ionMass = mz * z;
      const double first = FirstBound(ionMass);
      Envelope envelope;
      envelope.charge = z;
      auto take = [&](double spacing, int k, double bound) -> bool {
        const double target = mz + spacing / z;
        const auto found = Nearest(peaks, target, window(mz, target, z));
        if (!found || map.monoisotopicOf[*found] || *found == i) return false;
        if (peaks[*found].intensity > bound * intensity) return false;
        envelope.isotopes.push_back({*found, k, spacing});
        return true;
      };
      const bool hasFirst = take(chemistry::kCarbon13Spacing, 1, first);
      bool hasSecond = take(2 * chemistry::kCarbon13Spacing, 2, first * first / 2 + 0.1);
      // Of the heavy spacings the nearest peak's own; a chlorine or bromine +2
      // peak stands on its own even where the +1 peak is lost in noise.
      if (!hasSecond) {
        double nearestSpacing = 0;
        double nearestDistance = 1e300;
        for (const double heavy : {chemistry::kChlorine37Spacing, chemistry::kBromine81Spacing, chemistry::kSulfur34Spacing}) {
          const double target = mz + heavy / z;
          const auto found = Nearest(peaks, target, window(mz, target, z));
          if (found && std::abs(peaks[*found].mz - target) < nearestDistance) {
            nearestDistance = std::abs(peaks[*found].mz - target);
            nearestSpacing = heavy;
          }
        }
        if (nearestSpacing > 0) hasSecond = take(nearestSpacing, 2, 2.0);
      }
      if (!hasFirst) {
        // Alone, a +2 peak must look like chlorine or bromine: at least a fifth of the monoisotopic peak.
        const bool halogen = hasSecond && envelope.isotopes.back().spacing != chemistry::kSulfur34Spacing &&
                             envelope.isotopes.back().spacing != 2 * chemistry::kCarbon13Spacing &&
                             peaks[envelope.isotopes.back().peak].intensity >= 0.2 * intensity;
        if (!halogen) continue;
      }
      double bound = hasSecond ? 2.0 : first;
      double previous = hasSecond ? envelope.isotopes.back().spacing : chemistry::kCarbon13Spacing;
      for (int k = hasSecond ? 3 : 2; k <= kMaxIsotope; ++k) {
        bound *= 1.2;
        if (!take(previous + chemistry::kCarbon13Spacing, k, bound)) break;
        previous += chemistry::kCarbon13Spacing;
      }
      for (const IsotopePeak& isotope : envelope.isotopes) map.monoisotopicOf[isotope.peak] = i;
      map.envelopes[i] = std::move(envelope);
      break;
    }
  }
  return map;
}

bool FitsPattern(const chemistry::FormulaPattern& pattern, int isotope, double observedRatio) {
  if (isotope < 0 || isotope >= static_cast<int>(pattern.relative.size())) return false;
  const double expected = pattern.relative[isotope];
  return std::abs(observedRatio - expected) <= 0.03 || (observedRatio >= expected / 2 && observedRatio <= expected * 2);
}

}  // namespace velmora::explain
