#include "mass_traces.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace velmora::features {

void CentroidRun::AddScan(double rt, std::span<const spectra::Peak> peaks) {
  rt_.push_back(rt);
  for (const spectra::Peak& peak : peaks) {
    // A float holds intensities up to 3.4e38; anything above is no intensity.
    if (!(peak.mz > 0) || !std::isfinite(peak.mz) || !(peak.intensity > 0) || !(peak.intensity < 3e38)) {
      ++dropped_;
      continue;
    }
    mz_.push_back(peak.mz);
    intensity_.push_back(static_cast<float>(peak.intensity));
  }
  // The readers give a scan's peaks in m/z order; a caller that does not
  // still gets a scan the binary searches can trust.
  const std::size_t first = begin_.back();
  if (!std::is_sorted(mz_.begin() + static_cast<std::ptrdiff_t>(first), mz_.end())) {
    std::vector<std::pair<double, float>> scan;
    for (std::size_t c = first; c < mz_.size(); ++c) scan.emplace_back(mz_[c], intensity_[c]);
    std::stable_sort(scan.begin(), scan.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t c = first; c < mz_.size(); ++c) std::tie(mz_[c], intensity_[c]) = scan[c - first];
  }
  begin_.push_back(static_cast<std::uint32_t>(mz_.size()));
}

int CentroidRun::ScanOf(std::uint32_t centroid) const {
  const auto after = std::upper_bound(begin_.begin(), begin_.end(), centroid);
  return static_cast<int>(after - begin_.begin()) - 1;
}

std::size_t CentroidRun::Bytes() const {
  return rt_.capacity() * sizeof(double) + begin_.capacity() * sizeof(std::uint32_t) +
         mz_.capacity() * sizeof(double) + intensity_.capacity() * sizeof(float);
}

namespace {

// The first centroid of the scan at or above mz.
std::uint32_t LowerBound(const CentroidRun& run, int scan, double mz) {
  std::uint32_t low = run.begin(scan);
  std::uint32_t count = run.end(scan) - low;
  while (count > 0) {
    const std::uint32_t step = count / 2;
    if (run.mz(low + step) < mz) {
      low += step + 1;
      count -= step + 1;
    } else {
      count = step;
    }
  }
  return low;
}

// Whether the scan has a centroid within width of mz.
bool HasCentroidNear(const CentroidRun& run, int scan, double mz, double width) {
  const std::uint32_t c = LowerBound(run, scan, mz - width);
  return c < run.end(scan) && run.mz(c) <= mz + width;
}

// The unused centroid of the scan within the tolerance of mz that best
// continues a trace last seen at `height`: the m/z distance in tolerances
// plus half the log of the height ratio, so that a noise peak a little
// nearer the trace's m/z than the ion's own centroid does not take its place.
std::uint32_t Continuation(const CentroidRun& run, const std::vector<bool>& used, int scan, double mz, double width,
                           double height) {
  std::uint32_t best = kNoCentroid;
  double bestScore = HUGE_VAL;
  for (std::uint32_t c = LowerBound(run, scan, mz - width); c < run.end(scan) && run.mz(c) <= mz + width; ++c) {
    if (used[c]) continue;
    const double score = std::fabs(run.mz(c) - mz) / width + 0.5 * std::fabs(std::log(run.intensity(c) / height));
    if (score < bestScore) {
      best = c;
      bestScore = score;
    }
  }
  return best;
}

// A trace as it grows: its weighted mean m/z, and the spread of its
// centroids' m/z, which narrows the window once the trace has enough of
// them: an ion's centroids scatter by a ppm or two, so a neighbour a few
// ppm off is not taken in where the two meet.
struct Growth {
  double weightedMz = 0;
  double weight = 0;
  int count = 0;
  double mean = 0;
  double squares = 0;
  double Center() const { return weightedMz / weight; }
  void Add(double mz, double intensity) {
    weightedMz += mz * intensity;
    weight += intensity;
    ++count;
    const double delta = mz - mean;
    mean += delta / count;
    squares += delta * (mz - mean);
  }
  double Width(double tolerance) const {
    if (count < kSpreadPoints) return tolerance;
    const double spread = std::sqrt(squares / (count - 1));
    return std::min(tolerance, std::max(kSpreads * spread, tolerance / 3));
  }
  static constexpr int kSpreadPoints = 5;
  static constexpr double kSpreads = 4;
};

// The centroids of one direction from the seed's scan, in the order met.
void Extend(const CentroidRun& run, std::vector<bool>& used, const TraceSettings& settings, int seedScan, int step,
            Growth& growth, std::vector<std::uint32_t>& found, std::vector<int>& scans) {
  int gap = 0;
  double height = growth.weight;  // the seed's
  for (int scan = seedScan + step; scan >= 0 && scan < run.scanCount(); scan += step) {
    const double center = growth.Center();
    const std::uint32_t c =
        Continuation(run, used, scan, center, growth.Width(settings.tolerance.AbsoluteAt(center)), height);
    if (c == kNoCentroid) {
      if (++gap > settings.maxGap) break;
      continue;
    }
    gap = 0;
    height = run.intensity(c);
    used[c] = true;
    growth.Add(run.mz(c), run.intensity(c));
    found.push_back(c);
    scans.push_back(scan);
  }
}

}  // namespace

std::vector<MassTrace> BuildMassTraces(const CentroidRun& run, const TraceSettings& settings) {
  std::vector<std::pair<float, std::uint32_t>> seeds;
  for (std::uint32_t c = 0; c < run.size(); ++c) {
    if (run.intensity(c) >= settings.seedIntensity) seeds.emplace_back(static_cast<float>(run.intensity(c)), c);
  }
  // The most intense first; of equal ones the lower index, so that the
  // traces do not depend on the sort.
  std::sort(seeds.begin(), seeds.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });

  std::vector<bool> used(run.size(), false);
  std::vector<MassTrace> traces;
  std::vector<std::uint32_t> before;
  std::vector<int> beforeScans;
  std::vector<std::uint32_t> after;
  std::vector<int> afterScans;
  for (const auto& [height, seed] : seeds) {
    if (used[seed]) continue;
    used[seed] = true;
    const int seedScan = run.ScanOf(seed);
    Growth growth;
    growth.Add(run.mz(seed), run.intensity(seed));
    before.clear();
    beforeScans.clear();
    after.clear();
    afterScans.clear();
    // Alternating the two directions would follow the apex region first;
    // one side after the other gives the same trace for a clean peak and is
    // simpler to reason about.
    Extend(run, used, settings, seedScan, 1, growth, after, afterScans);
    Extend(run, used, settings, seedScan, -1, growth, before, beforeScans);
    const int points = 1 + static_cast<int>(before.size() + after.size());
    if (points < settings.minPoints) {
      // Given back, so that a longer trace may take them.
      for (const std::uint32_t c : before) used[c] = false;
      for (const std::uint32_t c : after) used[c] = false;
      continue;
    }
    MassTrace trace;
    trace.firstScan = beforeScans.empty() ? seedScan : beforeScans.back();
    const int lastScan = afterScans.empty() ? seedScan : afterScans.back();
    trace.centroids.assign(static_cast<std::size_t>(lastScan - trace.firstScan + 1), kNoCentroid);
    const auto at = [&trace](int scan) -> std::uint32_t& {
      return trace.centroids[static_cast<std::size_t>(scan - trace.firstScan)];
    };
    at(seedScan) = seed;
    for (std::size_t i = 0; i < before.size(); ++i) at(beforeScans[i]) = before[i];
    for (std::size_t i = 0; i < after.size(); ++i) at(afterScans[i]) = after[i];
    trace.mz = growth.Center();
    trace.apexIntensity = run.intensity(seed);
    trace.points = points;
    traces.push_back(std::move(trace));
  }
  return traces;
}

double EstimateNoiseLevel(const CentroidRun& run, const chemistry::Tolerance& tolerance) {
  constexpr int kSampledScans = 400;
  constexpr std::size_t kFewest = 50;
  const int scans = run.scanCount();
  if (scans == 0 || run.size() == 0) return 0;
  const int stride = std::max(1, scans / kSampledScans);
  std::vector<float> lone;
  double lowest = HUGE_VAL;
  const auto hasNeighbour = [&](int scan, double mz) {
    return scan >= 0 && scan < scans && HasCentroidNear(run, scan, mz, tolerance.AbsoluteAt(mz));
  };
  for (int scan = 0; scan < scans; scan += stride) {
    for (std::uint32_t c = run.begin(scan); c < run.end(scan); ++c) {
      lowest = std::min(lowest, run.intensity(c));
      if (!hasNeighbour(scan - 1, run.mz(c)) && !hasNeighbour(scan + 1, run.mz(c)))
        lone.push_back(static_cast<float>(run.intensity(c)));
    }
  }
  if (lone.size() < kFewest) return lowest == HUGE_VAL ? 0 : lowest;
  const auto middle = lone.begin() + static_cast<std::ptrdiff_t>(lone.size() / 2);
  std::nth_element(lone.begin(), middle, lone.end());
  return *middle;
}

}  // namespace velmora::features
