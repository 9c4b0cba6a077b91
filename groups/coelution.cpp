#include "coelution.h"

#include <algorithm>
#include <cmath>

namespace velmora::groups {

std::vector<double> SmoothedProfile(const features::Feature& feature) {
  const std::vector<features::TracePoint>& points = feature.profile;
  std::vector<double> smoothed(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    double weight = 0.5;
    double sum = 0.5 * points[i].intensity;
    // A neighbour counts only when it is the next scan: across a gap the
    // trace is not known to be continuous.
    if (i > 0 && points[i - 1].scan == points[i].scan - 1) {
      sum += 0.25 * points[i - 1].intensity;
      weight += 0.25;
    }
    if (i + 1 < points.size() && points[i + 1].scan == points[i].scan + 1) {
      sum += 0.25 * points[i + 1].intensity;
      weight += 0.25;
    }
    smoothed[i] = sum / weight;
  }
  return smoothed;
}

Coelution Compare(const features::Feature& a, const features::Feature& b) {
  Coelution result;
  result.apexDistance = std::abs(a.rt - b.rt);
  const std::vector<double> x = SmoothedProfile(a);
  const std::vector<double> y = SmoothedProfile(b);
  // The shared scans, by a merge of the two scan-ordered traces.
  double sumX = 0, sumY = 0, sumXX = 0, sumYY = 0, sumXY = 0;
  int n = 0;
  std::size_t i = 0, j = 0;
  while (i < x.size() && j < y.size()) {
    const int scanA = a.profile[i].scan;
    const int scanB = b.profile[j].scan;
    if (scanA < scanB) {
      ++i;
    } else if (scanB < scanA) {
      ++j;
    } else {
      sumX += x[i];
      sumY += y[j];
      sumXX += x[i] * x[i];
      sumYY += y[j] * y[j];
      sumXY += x[i] * y[j];
      ++n;
      ++i;
      ++j;
    }
  }
  result.sharedScans = n;
  if (n < 2) return result;
  const double covariance = sumXY - sumX * sumY / n;
  const double varianceX = sumXX - sumX * sumX / n;
  const double varianceY = sumYY - sumY * sumY / n;
  if (!(varianceX > 0) || !(varianceY > 0)) return result;
  result.correlation = std::clamp(covariance / std::sqrt(varianceX * varianceY), -1.0, 1.0);
  return result;
}

std::optional<Coelution> Coelute(const features::Feature& a, const features::Feature& b,
                                 const CoelutionSettings& settings) {
  if (!(std::abs(a.rt - b.rt) <= settings.maxApexDistance)) return std::nullopt;
  const Coelution result = Compare(a, b);
  if (result.sharedScans < settings.minSharedScans || result.correlation < settings.minCorrelation) return std::nullopt;
  return result;
}

}  // namespace velmora::groups
