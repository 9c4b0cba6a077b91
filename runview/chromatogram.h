#pragma once

// The chromatograms of a run drawn from its scan table, and the scan a
// point of the time axis stands for.

#include "feature.h"

#include <vector>

namespace velmora::runview {

enum class ChromatogramKind {
  kTotalIon,  // the sum of every peak of each scan
  kBasePeak,  // the highest peak of each scan
};

struct ChromatogramPoint {
  double rt = 0;  // seconds
  double intensity = 0;
  bool operator==(const ChromatogramPoint&) const = default;
};

// One point a scan, in the scans' order.
std::vector<ChromatogramPoint> Chromatogram(const std::vector<features::ScanSummary>& scans, ChromatogramKind kind);

// The row of the scan nearest in time (the earlier one of two as near);
// -1 for no scans.
int NearestScan(const std::vector<features::ScanSummary>& scans, double rt);

}  // namespace velmora::runview
