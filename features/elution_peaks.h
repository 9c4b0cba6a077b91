#pragma once

// The elution peaks of a mass trace: the trace smoothed, cut at the valleys
// between its maxima, each peak measured on the raw heights.

#include "feature.h"
#include "mass_traces.h"

#include <vector>

namespace velmora::features {

struct PeakShape {
  // Heights are smoothed over this many scans on each side (weights 2, 1
  // for 1), enough to calm the scan-to-scan jitter of a peak's top without
  // merging two isomers 3 s apart at two scans a second; two scans a side
  // merged one pair in twenty (features_xic_comparison).
  int smoothing = 1;
  // Two maxima stay apart when the smoothed valley between them is below
  // this share of the lower one; above it the dip is jitter on one peak.
  double valleyRatio = 0.7;
  // A peak ends where its smoothed height falls below this share of its
  // smoothed apex: the tail beyond is noise that the trace ran into.
  double edgeShare = 0.02;
};

// The trace's elution peaks as features (of one trace: isotopes 1, charge 0),
// the SNR against the noise level; scan numbers index the run's scans.
std::vector<Feature> CutElutionPeaks(const CentroidRun& run, const MassTrace& trace, double noiseLevel,
                                     const PeakShape& shape = {});

// Leaves out the fragments of traces: where two ions a few ppm apart elute
// one after the other, the centroids of their overlap that neither trace
// took make a short trace of their own, or cut one ion's trace in two.
// Such a peak lies within the tolerance of a higher one, overlaps it in time
// or touches it (within a scan), and is less than half as wide: it is no
// ion. The peaks come back in m/z order.
std::vector<Feature> DropTraceFragments(std::vector<Feature> peaks, const chemistry::Tolerance& tolerance);

}  // namespace velmora::features
