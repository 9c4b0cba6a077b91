#include "elution_peaks.h"
#include "fuzz_checks.h"
#include "isotope_traces.h"
#include "mass_traces.h"

#include <cmath>
#include <string>
#include <vector>

namespace velmora::fuzz {
namespace {

using features::kNoCentroid;

// Twelve bits of m/z: 0.4 mDa steps from 100, so that neighbours fall
// within a few ppm of each other and 13C and 37Cl spacings are reachable;
// the top codes are values that no measurement has.
double MzOf(unsigned code) {
  if (code == 0xFFF) return std::nan("");
  if (code == 0xFFE) return -100;
  if (code == 0xFFD) return 0;
  return 100 + 0.0004 * code;
}

double IntensityOf(unsigned code) {
  if (code == 0xFFF) return std::nan("");
  if (code == 0xFFE) return -5;
  if (code == 0xFFD) return HUGE_VAL;
  return 0.5 * code * code;
}

bool Measured(double mz, double intensity) { return mz > 0 && std::isfinite(mz) && intensity > 0 && intensity < 3e38; }

}  // namespace

Fault CheckTraceBuilder(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return std::nullopt;
  features::TraceSettings settings;
  settings.tolerance = chemistry::Tolerance{1.0 + data[0] % 30, chemistry::Tolerance::Unit::kPpm};
  settings.maxGap = data[1] % 4;
  settings.minPoints = 1 + (data[1] >> 2) % 6;
  const auto polarity = data[2] % 2 ? spectra::Polarity::kNegative : spectra::Polarity::kPositive;

  features::CentroidRun run;
  std::size_t at = 3;
  double rt = 0;
  int measured = 0;
  int unmeasured = 0;
  while (at + 2 <= size && run.scanCount() < 400) {
    const unsigned count = data[at] % 16;
    rt += 0.25 * (data[at + 1] % 8);  // equal times too
    at += 2;
    std::vector<spectra::Peak> peaks;
    for (unsigned p = 0; p < count && at + 3 <= size; ++p, at += 3) {
      const unsigned bits = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16);
      peaks.push_back({MzOf(bits & 0xFFF), IntensityOf(bits >> 12)});
      ++(Measured(peaks.back().mz, peaks.back().intensity) ? measured : unmeasured);
    }
    // In any order: the run sorts a scan's centroids by m/z.
    run.AddScan(rt, peaks);
  }
  if (run.dropped() != unmeasured || static_cast<int>(run.size()) != measured)
    return "centroids kept or dropped other than the measured ones";
  for (int s = 0; s < run.scanCount(); ++s) {
    for (std::uint32_t c = run.begin(s); c < run.end(s); ++c) {
      if (!Measured(run.mz(c), run.intensity(c))) return "a centroid kept that is no measurement";
      if (c > run.begin(s) && run.mz(c) < run.mz(c - 1)) return "a scan's centroids out of m/z order";
      if (run.ScanOf(c) != s) return "a centroid placed in another scan";
    }
  }

  const double noise = features::EstimateNoiseLevel(run, settings.tolerance);
  if (!std::isfinite(noise) || noise < 0) return "a noise level that is no height";

  const std::vector<features::MassTrace> traces = features::BuildMassTraces(run, settings);
  std::vector<bool> used(run.size(), false);
  std::vector<features::Feature> peaks;
  for (const features::MassTrace& trace : traces) {
    if (trace.centroids.empty() || trace.centroids.front() == kNoCentroid || trace.centroids.back() == kNoCentroid)
      return "a trace that does not start and end on a centroid";
    if (trace.firstScan < 0 || trace.lastScan() >= run.scanCount()) return "a trace outside the run";
    int points = 0;
    int gap = 0;
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    for (std::size_t i = 0; i < trace.centroids.size(); ++i) {
      const std::uint32_t c = trace.centroids[i];
      if (c == kNoCentroid) {
        if (++gap > settings.maxGap) return "a gap wider than the bridged scans";
        continue;
      }
      gap = 0;
      if (c >= run.size()) return "a trace centroid outside the run";
      if (used[c]) return "a centroid in two traces";
      used[c] = true;
      if (run.ScanOf(c) != trace.firstScan + static_cast<int>(i)) return "a trace centroid in the wrong scan";
      low = std::min(low, run.mz(c));
      high = std::max(high, run.mz(c));
      ++points;
    }
    if (points != trace.points || points < settings.minPoints) return "a trace's point count wrong or below the least";
    if (!(trace.mz >= low * (1 - 1e-12) && trace.mz <= high * (1 + 1e-12))) return "a trace m/z outside its centroids";
    if (high - low > 2 * settings.tolerance.AbsoluteAt(high) * static_cast<double>(points))
      return "a trace wider than its drift allows";

    for (features::Feature& feature : features::CutElutionPeaks(run, trace, noise)) {
      if (feature.profile.empty() || feature.scans != static_cast<int>(feature.profile.size()))
        return "a feature without its profile";
      for (std::size_t i = 1; i < feature.profile.size(); ++i)
        if (feature.profile[i].scan <= feature.profile[i - 1].scan) return "a profile out of scan order";
      if (!(feature.rtStart <= feature.rt && feature.rt <= feature.rtEnd)) return "an apex outside its feature's start and end";
      if (!(feature.intensity > 0) || !std::isfinite(feature.intensity)) return "an apex height that is no height";
      if (!(feature.area >= 0) || !std::isfinite(feature.area)) return "an area that is no area";
      if (!(feature.fwhm >= 0) || !std::isfinite(feature.fwhm)) return "a width that is no width";
      if (!(feature.snr >= 0) || !std::isfinite(feature.snr)) return "a signal-to-noise that is no number";
      if (!(feature.mz >= low * (1 - 1e-12) && feature.mz <= high * (1 + 1e-12))) return "a feature m/z off its trace";
      peaks.push_back(std::move(feature));
    }
  }

  const std::size_t before = peaks.size();
  features::IsotopeRules rules;
  rules.tolerance = settings.tolerance;
  const std::vector<features::Feature> joined = features::JoinIsotopes(std::move(peaks), polarity, rules);
  std::size_t isotopes = 0;
  for (const features::Feature& feature : joined) {
    if (feature.isotopes < 1 || feature.isotopeMz.size() != static_cast<std::size_t>(feature.isotopes) ||
        feature.isotopeHeights.size() != feature.isotopeMz.size())
      return "an isotope count that is not its isotopes";
    if (std::abs(feature.charge) > rules.maxCharge || (feature.charge != 0 && (feature.charge < 0) != (polarity == spectra::Polarity::kNegative)))
      return "a charge beyond the rules or of the other polarity";
    if (feature.isotopes > 1 && feature.charge == 0) return "isotopes joined without a charge";
    isotopes += static_cast<std::size_t>(feature.isotopes);
  }
  if (isotopes != before) return "elution peaks lost or counted twice when the isotopes were joined";
  return std::nullopt;
}

}  // namespace velmora::fuzz
