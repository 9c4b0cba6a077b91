#include "elution_peaks.h"

#include <algorithm>
#include <cmath>

namespace velmora::features {
namespace {

std::vector<double> Smoothed(const std::vector<double>& raw, int half) {
  const int n = static_cast<int>(raw.size());
  std::vector<double> smooth(raw.size(), 0);
  for (int i = 0; i < n; ++i) {
    double sum = 0;
    double weights = 0;
    for (int j = -half; j <= half; ++j) {
      const int k = i + j;
      if (k < 0 || k >= n) continue;
      const double w = half + 1 - std::abs(j);
      sum += w * raw[static_cast<std::size_t>(k)];
      weights += w;
    }
    smooth[static_cast<std::size_t>(i)] = sum / weights;
  }
  return smooth;
}

// The lowest point of smooth in (from, to).
int Valley(const std::vector<double>& smooth, int from, int to) {
  int lowest = from + 1;
  for (int i = from + 1; i < to; ++i) {
    if (smooth[static_cast<std::size_t>(i)] < smooth[static_cast<std::size_t>(lowest)]) lowest = i;
  }
  return lowest;
}

// The time where the heights cross half the apex, walking from the apex by
// step over the points there are, interpolated between the two points
// around the crossing; the last point when they never fall that low.
double HalfHeightTime(const std::vector<TracePoint>& points, std::size_t apex, int step) {
  const double half = points[apex].intensity / 2;
  std::size_t i = apex;
  while (true) {
    if ((step < 0 && i == 0) || (step > 0 && i + 1 == points.size())) return points[i].rt;
    const std::size_t next = step < 0 ? i - 1 : i + 1;
    if (points[next].intensity < half) {
      const double share = (points[i].intensity - half) / (points[i].intensity - points[next].intensity);
      return points[i].rt + share * (points[next].rt - points[i].rt);
    }
    i = next;
  }
}

}  // namespace

std::vector<Feature> CutElutionPeaks(const CentroidRun& run, const MassTrace& trace, double noiseLevel,
                                     const PeakShape& shape) {
  const int n = static_cast<int>(trace.centroids.size());
  std::vector<double> raw(trace.centroids.size(), 0);
  for (int i = 0; i < n; ++i) {
    const std::uint32_t c = trace.centroids[static_cast<std::size_t>(i)];
    if (c != kNoCentroid) raw[static_cast<std::size_t>(i)] = run.intensity(c);
  }
  // A bridged gap is a height not measured, not a height of 0: it is
  // interpolated before smoothing, so that it cannot make a valley.
  std::vector<double> filled = raw;
  for (int i = 0, last = -1; i < n; ++i) {
    if (trace.centroids[static_cast<std::size_t>(i)] == kNoCentroid) continue;
    if (last >= 0 && i - last > 1) {
      for (int k = last + 1; k < i; ++k)
        filled[static_cast<std::size_t>(k)] =
            raw[static_cast<std::size_t>(last)] + (raw[static_cast<std::size_t>(i)] - raw[static_cast<std::size_t>(last)]) *
                                                      (k - last) / (i - last);
    }
    last = i;
  }
  const std::vector<double> smooth = Smoothed(filled, shape.smoothing);
  const auto s = [&smooth](int i) { return smooth[static_cast<std::size_t>(i)]; };

  // A trace that is highest at its first or last scan, inside the run, is
  // the flank of a peak whose top went to another trace (an ion a few ppm
  // away that eluted next to it): no elution peak of its own.
  const bool openStart = trace.firstScan > 0;
  const bool openEnd = trace.lastScan() < run.scanCount() - 1;
  std::vector<int> maxima;
  for (int i = 0; i < n; ++i) {
    const bool risen = i == 0 || s(i) > s(i - 1);
    const bool notFalling = i == n - 1 || s(i) >= s(i + 1);
    if (risen && notFalling && s(i) > 0) maxima.push_back(i);
  }
  // Maxima joined while the highest valley between two neighbours stands
  // above the valley ratio of the lower of them; the lower one goes.
  while (maxima.size() > 1) {
    double highest = -1;
    std::size_t at = 0;
    for (std::size_t m = 0; m + 1 < maxima.size(); ++m) {
      const double valley = s(Valley(smooth, maxima[m], maxima[m + 1]));
      const double ratio = valley / std::min(s(maxima[m]), s(maxima[m + 1]));
      if (ratio > highest) {
        highest = ratio;
        at = m;
      }
    }
    if (highest < shape.valleyRatio) break;
    const std::size_t lower = s(maxima[at]) < s(maxima[at + 1]) ? at : at + 1;
    maxima.erase(maxima.begin() + static_cast<std::ptrdiff_t>(lower));
  }

  std::vector<Feature> features;
  for (std::size_t m = 0; m < maxima.size(); ++m) {
    const int top = maxima[m];
    if ((top == 0 && openStart) || (top == n - 1 && openEnd)) continue;
    int left = m == 0 ? 0 : Valley(smooth, maxima[m - 1], top);
    int right = m + 1 == maxima.size() ? n - 1 : Valley(smooth, top, maxima[m + 1]);
    const double edge = shape.edgeShare * s(top);
    int first = top;
    while (first > left && s(first - 1) >= edge) --first;
    int last = top;
    while (last < right && s(last + 1) >= edge) ++last;
    left = first;
    right = last;

    Feature feature;
    double weightedMz = 0;
    double weight = 0;
    std::size_t apex = 0;
    for (int i = left; i <= right; ++i) {
      const std::uint32_t c = trace.centroids[static_cast<std::size_t>(i)];
      if (c == kNoCentroid) continue;
      const int scan = trace.firstScan + i;
      feature.profile.push_back(TracePoint{scan, run.rt(scan), run.mz(c), run.intensity(c)});
      if (feature.profile.back().intensity > feature.profile[apex].intensity) apex = feature.profile.size() - 1;
      weightedMz += run.mz(c) * run.intensity(c);
      weight += run.intensity(c);
    }
    if (feature.profile.empty()) continue;
    const std::vector<TracePoint>& points = feature.profile;
    feature.mz = weightedMz / weight;
    // The apex time from the smoothed heights, between scans by the
    // parabola through the top three: the raw top wanders with the jitter.
    feature.rt = run.rt(trace.firstScan + top);
    if (top > left && top < right) {
      const double curve = s(top - 1) - 2 * s(top) + s(top + 1);
      if (curve < 0) {
        const double shift = std::clamp(0.5 * (s(top - 1) - s(top + 1)) / curve, -0.5, 0.5);
        const int beside = shift > 0 ? top + 1 : top - 1;
        feature.rt += std::fabs(shift) * (run.rt(trace.firstScan + beside) - feature.rt);
      }
    }
    feature.rtStart = points.front().rt;
    feature.rtEnd = points.back().rt;
    // The smoothed top may stand on a bridged gap at the peak's edge, or
    // lean past its last measured scan: the apex is kept among the scans
    // that measured the peak.
    feature.rt = std::clamp(feature.rt, feature.rtStart, feature.rtEnd);
    feature.intensity = points[apex].intensity;
    for (std::size_t i = 1; i < points.size(); ++i)
      feature.area += (points[i].rt - points[i - 1].rt) * (points[i].intensity + points[i - 1].intensity) / 2;
    feature.fwhm = HalfHeightTime(points, apex, 1) - HalfHeightTime(points, apex, -1);
    feature.scans = static_cast<int>(points.size());
    feature.snr = noiseLevel > 0 ? feature.intensity / noiseLevel : 0;
    feature.isotopeMz = {feature.mz};
    feature.isotopeHeights = {feature.intensity};
    features.push_back(std::move(feature));
  }
  return features;
}

std::vector<Feature> DropTraceFragments(std::vector<Feature> peaks, const chemistry::Tolerance& tolerance) {
  std::sort(peaks.begin(), peaks.end(), [](const Feature& a, const Feature& b) {
    return a.mz != b.mz ? a.mz < b.mz : a.rt < b.rt;
  });
  std::vector<bool> fragment(peaks.size(), false);
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    const Feature& f = peaks[i];
    const double width = tolerance.AbsoluteAt(f.mz);
    const double step = f.scans > 1 ? (f.rtEnd - f.rtStart) / (f.scans - 1) : 0;
    const auto covers = [&f, step](const Feature& g) {
      return g.intensity > f.intensity && f.fwhm < 0.5 * g.fwhm && f.rtStart <= g.rtEnd + step && f.rtEnd >= g.rtStart - step;
    };
    for (std::size_t j = i; j-- > 0 && f.mz - peaks[j].mz <= width && !fragment[i];)
      fragment[i] = covers(peaks[j]);
    for (std::size_t j = i + 1; j < peaks.size() && peaks[j].mz - f.mz <= width && !fragment[i]; ++j)
      fragment[i] = covers(peaks[j]);
  }
  std::vector<Feature> kept;
  kept.reserve(peaks.size());
  for (std::size_t i = 0; i < peaks.size(); ++i)
    if (!fragment[i]) kept.push_back(std::move(peaks[i]));
  return kept;
}

}  // namespace velmora::features
