#include "isotope_traces.h"

#include "isotope_pattern.h"
#include "molecular_formula.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace velmora::features {
namespace {

constexpr double kHeavySpacing = (chemistry::kChlorine37Spacing + chemistry::kBromine81Spacing) / 2;
constexpr double kCarbon13TwoSpacing = 2 * chemistry::kCarbon13Spacing;
// An isotope peak that the instrument does not resolve averages its fine
// structure (15N, 2H, 33S beside 13C), which moves it by up to a millidalton;
// 34S lies 1.5 mDa below the chlorine-bromine mean.
constexpr double kFineStructure = 0.0015;

// A +k height ratio that a small molecule of the model's mass may have:
// from a quarter of the model's (few carbons: glycine, taurine) to twice
// it and 0.03 more (carbon-rich: steroids, lipids).
bool PlausibleRatio(double observed, double expected) {
  return observed >= expected / 4 && observed <= 2 * expected + 0.03;
}

// Pearson's correlation of the two profiles over the scans of the first.
double Correlation(const Feature& a, const Feature& b) {
  std::size_t j = 0;
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  const double n = static_cast<double>(a.profile.size());
  for (const TracePoint& p : a.profile) {
    while (j < b.profile.size() && b.profile[j].scan < p.scan) ++j;
    const double y = j < b.profile.size() && b.profile[j].scan == p.scan ? b.profile[j].intensity : 0;
    sa += p.intensity;
    sb += y;
    saa += p.intensity * p.intensity;
    sbb += y * y;
    sab += p.intensity * y;
  }
  const double va = saa - sa * sa / n;
  const double vb = sbb - sb * sb / n;
  if (va <= 0 || vb <= 0) return 0;
  return (sab - sa * sb / n) / std::sqrt(va * vb);
}

}  // namespace

const std::vector<double>& ModelRatios(double mass) {
  // One model per whole dalton, made once: the runs of a batch share them.
  static std::mutex lock;
  static std::map<long, std::vector<double>> models;
  const long key = std::lround(std::max(mass, 1.0));
  const std::lock_guard guard(lock);
  auto found = models.find(key);
  if (found != models.end()) return found->second;
  const double units = static_cast<double>(key) / 128.0;
  chemistry::Formula model;
  model.Add("C", std::max(1, static_cast<int>(std::lround(6 * units))));
  model.Add("H", std::max(1, static_cast<int>(std::lround(10 * units))));
  model.Add("N", static_cast<int>(std::lround(units)));
  model.Add("O", static_cast<int>(std::lround(2 * units)));
  std::vector<double> ratios{1, 0, 0, 0, 0};
  if (const auto pattern = chemistry::PatternOf(model)) {
    for (std::size_t k = 0; k < pattern->relative.size() && k < ratios.size(); ++k) ratios[k] = pattern->relative[k];
  }
  return models.emplace(key, std::move(ratios)).first->second;
}

std::vector<Feature> JoinIsotopes(std::vector<Feature> features, spectra::Polarity polarity, const IsotopeRules& rules) {
  std::sort(features.begin(), features.end(), [](const Feature& a, const Feature& b) {
    return a.mz != b.mz ? a.mz < b.mz : a.rt < b.rt;
  });
  std::vector<bool> taken(features.size(), false);
  const int sign = polarity == spectra::Polarity::kNegative ? -1 : 1;

  // The feature that elutes with `mono` nearest mz, not yet taken; -1 for none.
  const auto partner = [&](std::size_t mono, double mz, double width) -> long {
    const Feature& m = features[mono];
    const auto first = std::lower_bound(features.begin(), features.end(), mz - width,
                                         [](const Feature& f, double value) { return f.mz < value; });
    long best = -1;
    double bestDistance = width;
    for (auto it = first; it != features.end() && it->mz <= mz + width; ++it) {
      const std::size_t i = static_cast<std::size_t>(it - features.begin());
      if (i == mono || taken[i]) continue;
      const double apart = std::fabs(it->rt - m.rt);
      const double scanStep = m.profile.size() > 1 ? (m.rtEnd - m.rtStart) / static_cast<double>(m.profile.size() - 1) : 0;
      if (apart > std::max(0.5 * m.fwhm, 2 * scanStep)) continue;
      if (it->intensity >= m.intensity * 2.5) continue;
      if (Correlation(m, *it) < rules.minCorrelation) continue;
      const double distance = std::fabs(it->mz - mz);
      if (distance <= bestDistance) {
        best = static_cast<long>(i);
        bestDistance = distance;
      }
    }
    return best;
  };

  for (std::size_t mono = 0; mono < features.size(); ++mono) {
    if (taken[mono]) continue;
    Feature& m = features[mono];
    std::vector<std::size_t> best;
    int bestCharge = 0;
    for (int z = rules.maxCharge; z >= 1; --z) {
      const double mass = m.mz * z;
      const std::vector<double>& model = ModelRatios(mass);
      const double width = 2 * rules.tolerance.AbsoluteAt(m.mz) + kFineStructure / z;
      const auto ratio = [&](long i) { return features[static_cast<std::size_t>(i)].intensity / m.intensity; };
      std::vector<std::size_t> found;
      const long plus1 = partner(mono, m.mz + chemistry::kCarbon13Spacing / z, width);
      if (plus1 >= 0 && PlausibleRatio(ratio(plus1), model[1])) found.push_back(static_cast<std::size_t>(plus1));
      long plus2 = partner(mono, m.mz + kHeavySpacing / z, width);
      bool heavy = plus2 >= 0 && ratio(plus2) >= 0.02 && ratio(plus2) <= 2.3;
      if (!heavy) {
        plus2 = found.empty() ? -1 : partner(mono, m.mz + kCarbon13TwoSpacing / z, width);
        if (plus2 >= 0 && !PlausibleRatio(ratio(plus2), model[2])) plus2 = -1;
      }
      // A +2 without its +1 says a chlorine or bromine only; a 13C2 needs its 13C.
      if (plus2 >= 0) {
        found.push_back(static_cast<std::size_t>(plus2));
        // +3 and +4: the 13C peaks of the +2, at most as much above it as
        // a +1 may be (+3) or at most 1.1 times it (+4); for a chlorine or
        // bromine +2 also a second one at +4.
        const double spacing2 = heavy ? kHeavySpacing : kCarbon13TwoSpacing;
        for (int k = 3; k <= 4; ++k) {
          const double limit = k == 3 ? 2 * model[1] + 0.03 : 1.1;
          long next = partner(mono, m.mz + (spacing2 + (k - 2) * chemistry::kCarbon13Spacing) / z, width);
          if (next < 0 && k == 4 && heavy) next = partner(mono, m.mz + 2 * kHeavySpacing / z, width);
          if (next >= 0 && ratio(next) / ratio(plus2) <= limit) found.push_back(static_cast<std::size_t>(next));
        }
      }
      // A charge above 1 needs its own +1 (half a unit apart for 2+), which
      // a singly charged ion does not have.
      if (z > 1 && plus1 < 0) continue;
      if (found.size() > best.size()) {
        best = found;
        bestCharge = z;
      }
      if (!best.empty()) break;  // the highest charge whose +1 is found wins
    }
    if (best.empty()) continue;
    std::sort(best.begin(), best.end(), [&](std::size_t a, std::size_t b) { return features[a].mz < features[b].mz; });
    m.charge = sign * bestCharge;
    m.isotopes = 1 + static_cast<int>(best.size());
    m.isotopeMz = {m.mz};
    m.isotopeHeights = {m.intensity};
    for (const std::size_t i : best) {
      taken[i] = true;
      m.isotopeMz.push_back(features[i].mz);
      m.isotopeHeights.push_back(features[i].intensity);
    }
  }
  std::vector<Feature> kept;
  kept.reserve(features.size());
  for (std::size_t i = 0; i < features.size(); ++i)
    if (!taken[i]) kept.push_back(std::move(features[i]));
  return kept;
}

}  // namespace velmora::features
