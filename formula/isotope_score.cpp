#include "isotope_score.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmora::formula {

double IsotopeScore(const std::vector<chemistry::PatternPeak>& theoretical, const Envelope& observed,
                    const IsotopeScoring& scoring) {
  if (theoretical.empty() || observed.empty()) return 0;
  std::size_t compared = observed.size();
  const double theoreticalTotal = [&] {
    double total = 0;
    for (const chemistry::PatternPeak& peak : theoretical) total += peak.intensity;
    return total;
  }();
  while (compared < theoretical.size() &&
         theoretical[compared].intensity >= scoring.detectionLimit * theoreticalTotal) {
    ++compared;
  }
  double observedSum = 0;
  double theoreticalSum = 0;
  for (std::size_t k = 0; k < compared; ++k) {
    if (k < observed.size()) observedSum += observed[k].intensity;
    if (k < theoretical.size()) theoreticalSum += theoretical[k].intensity;
  }
  if (observedSum <= 0 || theoreticalSum <= 0) return 0;

  double score = 0;
  for (std::size_t k = 0; k < compared; ++k) {
    const double o = k < observed.size() ? observed[k].intensity / observedSum : 0;
    const double t = k < theoretical.size() ? theoretical[k].intensity / theoreticalSum : 0;
    const double sd = scoring.relativeSd * t + scoring.floorSd;
    score -= (o - t) * (o - t) / (2 * sd * sd);
    if (k > 0 && k < observed.size() && k < theoretical.size()) {
      const double d = (observed[k].mz - observed[0].mz) - (theoretical[k].mz - theoretical[0].mz);
      score -= d * d / (2 * scoring.mzSd * scoring.mzSd);
    }
  }
  return score;
}

Envelope FindEnvelope(const std::vector<spectra::Peak>& peaks, double monoMz, int charge, double tolerance, int most,
                      double spacingSlack) {
  constexpr double kNeutronShift = 1.0033548;
  const double spacing = kNeutronShift / (charge == 0 ? 1 : std::abs(charge));
  Envelope envelope;
  for (int k = 0; k < most; ++k) {
    const double target = monoMz + k * spacing;
    const double reach = tolerance + (k == 0 ? 0 : spacingSlack);
    auto it = std::lower_bound(peaks.begin(), peaks.end(), target - reach,
                               [](const spectra::Peak& peak, double mz) { return peak.mz < mz; });
    const spectra::Peak* best = nullptr;
    for (; it != peaks.end() && it->mz <= target + reach; ++it) {
      if (it->intensity > 0 && (!best || it->intensity > best->intensity)) best = &*it;
    }
    if (!best) break;
    envelope.push_back({best->mz, best->intensity});
  }
  return envelope;
}

}  // namespace velmora::formula
