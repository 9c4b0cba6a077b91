/*
 * Turns the scan table of a run into points to draw, and finds the row for a time by binary
 * search. Points keep the index of their scan.
 */
#include "chromatogram.h"

#include <algorithm>
#include <cmath>

namespace velmora::runview {

std::vector<ChromatogramPoint> Chromatogram(const std::vector<features::ScanSummary>& scans, ChromatogramKind kind) {
  std::vector<ChromatogramPoint> points;
  points.reserve(scans.size());
  for (const features::ScanSummary& scan : scans)
    points.push_back({scan.rt, kind == ChromatogramKind::kTotalIon ? scan.totalIntensity : scan.basePeakIntensity});
  return points;
}

int NearestScan(const std::vector<features::ScanSummary>& scans, double rt) {
  if (scans.empty()) return -1;
  // The scans must be in ascending order of rt for this search.
  const auto after = std::lower_bound(scans.begin(), scans.end(), rt,
                                      [](const features::ScanSummary& scan, double t) { return scan.rt < t; });
  if (after == scans.begin()) return 0;
  if (after == scans.end()) return static_cast<int>(scans.size()) - 1;
  const auto before = after - 1;
  // With scans at 10 and 20, a time of 15 gives 5 <= 5 and so the earlier row.
  const bool earlier = std::abs(rt - before->rt) <= std::abs(after->rt - rt);
  return static_cast<int>((earlier ? before : after) - scans.begin());
}

}  // namespace velmora::runview
