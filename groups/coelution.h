#pragma once

// Whether two features elute together: their apexes close in time and their
// elution profiles alike in shape. The shape is compared as the Pearson
// correlation of the two smoothed monoisotopic traces over the scans both
// traces hold, so a compound's ions (which rise and fall together) score
// near 1 and two compounds a few seconds apart score low even where their
// traces overlap.

#include "feature.h"

#include <optional>

namespace velmora::groups {

// Every threshold of the co-elution test, with its default and meaning.
struct CoelutionSettings {
  // The largest distance between two apexes, in seconds: a compound's ions
  // peak within a scan or two of each other.
  double maxApexDistance = 3.0;
  // The least correlation of the smoothed profiles (the run window's
  // spnCorrelation). Ions of one compound correlate above 0.9 unless they
  // are near the noise.
  double minCorrelation = 0.8;
  // The fewest scans that both traces must hold for the correlation to mean
  // anything.
  int minSharedScans = 4;
};

struct Coelution {
  double apexDistance = 0;  // seconds, |rt(a) - rt(b)|
  double correlation = 0;   // Pearson, -1..1; 0 when a trace is flat
  int sharedScans = 0;
};

// The profile smoothed by a three-point weighted mean (1/4, 1/2, 1/4 of the
// point and its neighbours in scan order; an end point keeps its weight for
// itself), which takes the scan-to-scan noise out of a correlation over few
// scans.
std::vector<double> SmoothedProfile(const features::Feature& feature);

// The apex distance and the correlation over the scans both traces hold
// (correlation 0 and no shared scans when they share none).
Coelution Compare(const features::Feature& a, const features::Feature& b);

// The comparison when the two co-elute under the settings, none otherwise.
std::optional<Coelution> Coelute(const features::Feature& a, const features::Feature& b,
                                 const CoelutionSettings& settings);

}  // namespace velmora::groups
