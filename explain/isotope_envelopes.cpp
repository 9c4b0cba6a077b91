#include "isotope_envelopes.h"


#include "elements.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace velmora::explain {
namespace {

constexpr double kFineStructureSlack = 0.0015;
constexpr int kMaxCarbonIsotope = 4;    // of a 13C run without a formula
constexpr int kMaxChlorine = 6;
constexpr int kMaxBromine = 4;
constexpr double kHalogenSeen = 0.15;    // an expected peak this high must be there
constexpr double kHalogenFactor = 2.0;   // how far a seen peak may stand from its expected height
constexpr double kLowestFirstPerMass = 0.0002;  // the +1 peak a multiply charged ion needs, per unit of mass

double FirstBound(double ionMass) { return 0.0012 * ionMass + 0.1; }

// The peak nearest to `target` within `window`; `peaks` is sorted by m/z.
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

// The binomial distribution of heavy atoms among n of one element and m of
// another, from the isotope table: abundance and mean mass shift of each
// number of heavy atoms.
HalogenPattern MakeHalogenPattern(int chlorine, int bromine) {
  const auto isotopes = [](const char* symbol) {
    const chemistry::Element* element = chemistry::FindElement(symbol);
    return std::pair{element->isotopes[0], element->isotopes[1]};
  };
  const auto [cl35, cl37] = isotopes("Cl");
  const auto [br79, br81] = isotopes("Br");
  const auto choose = [](int n, int k) {
    double value = 1;
    for (int i = 1; i <= k; ++i) value = value * (n - k + i) / i;
    return value;
  };
  HalogenPattern pattern{chlorine, bromine, {}, {}};
  const double base = std::pow(cl35.abundance, chlorine) * std::pow(br79.abundance, bromine);
  for (int heavy = 1; heavy <= chlorine + bromine; ++heavy) {
    double abundance = 0;
    double shift = 0;
    for (int a = std::max(0, heavy - bromine); a <= std::min(heavy, chlorine); ++a) {
      const int b = heavy - a;
      const double p = choose(chlorine, a) * std::pow(cl37.abundance, a) * std::pow(cl35.abundance, chlorine - a) *
                       choose(bromine, b) * std::pow(br81.abundance, b) * std::pow(br79.abundance, bromine - b);
      abundance += p;
      shift += p * (a * (cl37.mass - cl35.mass) + b * (br81.mass - br79.mass));
    }
    pattern.relative.push_back(abundance / base);
    pattern.spacing.push_back(shift / abundance);
  }
  return pattern;
}

}  // namespace

const std::vector<HalogenPattern>& HalogenPatterns() {
  static const std::vector<HalogenPattern> patterns = [] {
    std::vector<HalogenPattern> all;
    for (int chlorine = 0; chlorine <= kMaxChlorine; ++chlorine)
      for (int bromine = 0; bromine <= kMaxBromine; ++bromine)
        if (chlorine + bromine > 0) all.push_back(MakeHalogenPattern(chlorine, bromine));
    return all;
  }();
  return patterns;
}

bool EnvelopeMap::AllowsCharge(std::size_t peak, int charge) const {
  const int own = envelopes[peak].charge;
  return own == 0 || own == std::abs(charge);
}

namespace {

// One peak's envelope at one charge; empty when it does not fit.
class EnvelopeFit {
 public:
  EnvelopeFit(std::span<const spectra::Peak> peaks, const chemistry::Tolerance& tolerance, const EnvelopeMap& map,
              std::size_t mono, int z)
      : peaks_(peaks), tolerance_(tolerance), map_(map), mono_(mono), z_(z), mz_(peaks[mono].mz),
        intensity_(peaks[mono].intensity), first_(FirstBound(mz_ * z)) {}

  Envelope Fit() {
    Envelope envelope;
    envelope.charge = z_;
    const std::optional<IsotopePeak> first = Take(chemistry::kCarbon13Spacing, 1, first_);
    double firstRatio = first ? Ratio(first->peak) : 0;
    if (first) envelope.isotopes.push_back(*first);
    std::vector<IsotopePeak> halogen = Halogen();
    if (!halogen.empty()) {
      const std::optional<IsotopePeak> carbon2 = Take(2 * chemistry::kCarbon13Spacing, 2, first_ * first_ / 2 + 0.1, halogen);
      if (carbon2) halogen.push_back(*carbon2);
      envelope.isotopes.insert(envelope.isotopes.end(), halogen.begin(), halogen.end());
    } else {
      std::optional<IsotopePeak> second = Take(2 * chemistry::kCarbon13Spacing, 2, first_ * first_ / 2 + 0.1);
      // Resolved, the 34S peak stands beside the 13C2 one: both are the +2.
      const std::optional<IsotopePeak> sulfur =
          Take(chemistry::kSulfur34Spacing, 2, 2.0, second ? std::span<const IsotopePeak>(&*second, 1) : std::span<const IsotopePeak>());
      if (!second) second = sulfur;
      if (second) {
        envelope.isotopes.push_back(*second);
        if (sulfur && sulfur->peak != second->peak) envelope.isotopes.push_back(*sulfur);
        double bound = 2.0;
        double previous = second->spacing;
        for (int k = 3; k <= kMaxCarbonIsotope; ++k) {
          bound *= 1.2;
          const std::optional<IsotopePeak> next = Take(previous + chemistry::kCarbon13Spacing, k, bound, envelope.isotopes);
          if (!next) break;
          envelope.isotopes.push_back(*next);
          previous += chemistry::kCarbon13Spacing;
        }
      } else if (first) {
        double bound = first_;
        for (int k = 2; k <= kMaxCarbonIsotope; ++k) {
          bound *= 1.2;
          const std::optional<IsotopePeak> next = Take(k * chemistry::kCarbon13Spacing, k, bound, envelope.isotopes);
          if (!next) break;
          envelope.isotopes.push_back(*next);
        }
      }
    }
    if (z_ >= 2 && (!first || firstRatio < kLowestFirstPerMass * mz_ * z_ || envelope.isotopes.size() < 2))
      return {};
    if (!first && halogen.empty()) return {};
    std::stable_sort(envelope.isotopes.begin(), envelope.isotopes.end(),
                     [](const IsotopePeak& a, const IsotopePeak& b) { return a.isotope < b.isotope; });
    return envelope;
  }

 private:
  double Ratio(std::size_t peak) const { return intensity_ > 0 ? peaks_[peak].intensity / intensity_ : 0; }

  std::optional<std::size_t> Find(double spacing, std::span<const IsotopePeak> taken = {}, double wider = 0) const {
    const double target = mz_ + spacing / z_;
    const double window =
        tolerance_.AbsoluteAt(mz_) + tolerance_.AbsoluteAt(target) + (kFineStructureSlack + wider) / z_;
    const auto found = Nearest(peaks_, target, window);
    if (!found || *found == mono_ || map_.monoisotopicOf[*found]) return std::nullopt;
    for (const IsotopePeak& other : taken)
      if (other.peak == *found) return std::nullopt;
    return found;
  }

  std::optional<IsotopePeak> Take(double spacing, int k, double bound, std::span<const IsotopePeak> taken = {}) const {
    const auto found = Find(spacing, taken);
    if (!found || Ratio(*found) > bound) return std::nullopt;
    return IsotopePeak{*found, k, spacing};
  }

  // The peaks of the chlorine and bromine pattern that fits best, with their
  // 13C peaks; empty when none fits.
  std::vector<IsotopePeak> Halogen() const {
    std::vector<IsotopePeak> best;
    // Every pattern starts with an M+2 peak between the 37Cl and the 81Br spacing.
    if (!Find((chemistry::kChlorine37Spacing + chemistry::kBromine81Spacing) / 2, {}, (chemistry::kBromine81Spacing - chemistry::kChlorine37Spacing) / 2))
      return best;
    double bestMiss = 0;
    for (const HalogenPattern& pattern : HalogenPatterns()) {
      std::vector<IsotopePeak> found;
      double miss = 0;
      bool fits = true;
      for (std::size_t k = 0; k < pattern.relative.size() && fits; ++k) {
        const double expected = pattern.relative[k];
        const auto peak = Find(pattern.spacing[k], found);
        const double ratio = peak ? Ratio(*peak) : 0;
        if (peak && ratio >= expected / kHalogenFactor && ratio <= expected * kHalogenFactor) {
          found.push_back({*peak, 2 * static_cast<int>(k) + 2, pattern.spacing[k]});
          miss += std::pow(std::log(ratio / expected), 2);
        } else if (expected >= kHalogenSeen || k == 0) {
          fits = false;
        }
      }
      if (!fits) continue;
      if (found.size() > best.size() || (found.size() == best.size() && miss < bestMiss)) {
        best = std::move(found);
        bestMiss = miss;
      }
    }
    // Each heavy peak's own 13C peak, at most as high as its bound.
    const std::size_t heavy = best.size();
    for (std::size_t k = 0; k < heavy; ++k) {
      const auto carbon = Take(best[k].spacing + chemistry::kCarbon13Spacing, best[k].isotope + 1,
                               Ratio(best[k].peak) * first_ + 0.05, best);
      if (carbon) best.push_back(*carbon);
    }
    return best;
  }

  std::span<const spectra::Peak> peaks_;
  const chemistry::Tolerance& tolerance_;
  const EnvelopeMap& map_;
  std::size_t mono_;
  int z_;
  double mz_;
  double intensity_;
  double first_;
};

}  // namespace

EnvelopeMap FindEnvelopes(std::span<const spectra::Peak> peaks, const chemistry::Tolerance& tolerance, int maxCharge) {
  EnvelopeMap map;
  map.envelopes.resize(peaks.size());
  map.monoisotopicOf.resize(peaks.size());
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    if (map.monoisotopicOf[i]) continue;
    for (int z = std::max(1, maxCharge); z >= 1; --z) {
      Envelope envelope = EnvelopeFit(peaks, tolerance, map, i, z).Fit();
      if (envelope.isotopes.empty()) continue;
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
