#pragma once

// Mass traces: the centroids of one ion linked scan to scan. The centroids of
// a run are held flat (twelve bytes each), and a trace is the list of its
// centroids, one per scan or none across a gap, so that a run of a million
// centroids is held in a few tens of megabytes.

#include "spectrum.h"
#include "tolerance.h"

#include <cstdint>
#include <span>
#include <vector>

namespace velmora::features {

inline constexpr std::uint32_t kNoCentroid = UINT32_MAX;

// The centroids of a run's MS1 scans: scan s holds the centroids
// [begin[s], begin[s + 1]), sorted by m/z.
class CentroidRun {
 public:
  CentroidRun() { begin_.push_back(0); }

  // Appends a scan. Centroids of zero, negative or non-finite m/z or
  // intensity are left out and counted; the rest are kept in m/z order
  // (the spectra library gives them so; others are sorted). The times must
  // not decrease.
  void AddScan(double rt, std::span<const spectra::Peak> peaks);

  int scanCount() const { return static_cast<int>(rt_.size()); }
  std::size_t size() const { return mz_.size(); }
  double rt(int scan) const { return rt_[static_cast<std::size_t>(scan)]; }
  std::uint32_t begin(int scan) const { return begin_[static_cast<std::size_t>(scan)]; }
  std::uint32_t end(int scan) const { return begin_[static_cast<std::size_t>(scan) + 1]; }
  double mz(std::uint32_t centroid) const { return mz_[centroid]; }
  double intensity(std::uint32_t centroid) const { return intensity_[centroid]; }
  // The scan of a centroid.
  int ScanOf(std::uint32_t centroid) const;
  int dropped() const { return dropped_; }
  // Bytes held, for the memory measurement.
  std::size_t Bytes() const;

 private:
  std::vector<double> rt_;
  std::vector<std::uint32_t> begin_;
  std::vector<double> mz_;
  // Single precision is plenty for an intensity and saves a third of the memory.
  std::vector<float> intensity_;
  int dropped_ = 0;
};

struct TraceSettings {
  chemistry::Tolerance tolerance{10, chemistry::Tolerance::Unit::kPpm};
  int maxGap = 2;              // scans without a centroid bridged inside a trace
  double seedIntensity = 0;    // centroids below this seed no trace
  int minPoints = 3;           // shorter traces are dropped
};

struct MassTrace {
  int firstScan = 0;
  // The centroid of each scan from firstScan on; kNoCentroid across a gap.
  std::vector<std::uint32_t> centroids;
  double mz = 0;  // intensity-weighted mean
  double apexIntensity = 0;
  int points = 0;  // centroids, gaps not counted
  int lastScan() const { return firstScan + static_cast<int>(centroids.size()) - 1; }
};

// Every trace of the run, the most intense seed first. A seed is an unused
// centroid at or above the seed intensity; its trace is extended both ways,
// taking in each scan an unused centroid within the tolerance of the
// trace's weighted mean m/z (so a slowly drifting m/z is followed), the one
// nearest that m/z and the last height together, until more than maxGap
// scans in a row have none. Once a trace has five centroids the window
// narrows to four standard deviations of their m/z (not below a third of
// the tolerance). Each centroid belongs to at most one trace.
std::vector<MassTrace> BuildMassTraces(const CentroidRun& run, const TraceSettings& settings);

// The run's noise level: the median intensity of the centroids that have no
// centroid within the tolerance in the scan before or after them, which are
// not part of any trace, in up to a few hundred scans spread over the run.
// A run with too few such centroids to tell has no noise to speak of: then
// the lowest intensity of those scans stands for it.
double EstimateNoiseLevel(const CentroidRun& run, const chemistry::Tolerance& tolerance);

}  // namespace velmora::features
