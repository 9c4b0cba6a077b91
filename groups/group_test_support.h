#pragma once

// Hand-made features for the tests of the grouping and its reports.

#include "feature.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora::groups::testing_support {

struct Ion {
  double mz;
  int charge;   // from the isotopes; 0 for a single trace
  double apex;  // seconds
  double height;
};

// Gaussian elution profiles (sigma 2 s), a scan every half second.
inline std::vector<features::Feature> MakeRun(const std::vector<Ion>& ions) {
  std::vector<features::Feature> features;
  for (const Ion& ion : ions) {
    features::Feature feature;
    feature.mz = ion.mz;
    feature.charge = ion.charge;
    feature.rt = ion.apex;
    feature.intensity = ion.height;
    const int apexScan = static_cast<int>(std::lround(ion.apex * 2));
    for (int scan = apexScan - 12; scan <= apexScan + 12; ++scan) {
      const double rt = scan * 0.5;
      const double height = ion.height * std::exp(-(rt - ion.apex) * (rt - ion.apex) / 8);
      feature.profile.push_back({scan, rt, ion.mz, height});
    }
    features.push_back(feature);
  }
  std::stable_sort(features.begin(), features.end(), [](const features::Feature& x, const features::Feature& y) { return x.mz < y.mz; });
  for (std::size_t i = 0; i < features.size(); ++i) features[i].id = static_cast<int>(i) + 1;
  return features;
}

}  // namespace velmora::groups::testing_support
