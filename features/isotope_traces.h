#pragma once

// The isotope traces of one ion joined into one feature. An elution peak is
// an isotope of a lower one when it lies at an isotope spacing over a
// charge (13C: 1.003355/z; 37Cl, 81Br and 34S: about 1.997/z), elutes with
// it (apexes within half the peak's width, heights that rise and fall
// together: a correlation of 0.7 or more), and stands at the height that a
// small molecule of that mass gives it:
//   +1: from a quarter to twice (and 0.03 more) the ratio that IsoSpec
//       gives a molecule of the average metabolite composition (C6H10NO2
//       per 128 Da) at the ion's mass: glycine and taurine have few
//       carbons, steroids and lipids many;
//   +2 at the 13C2 spacing: the same against that model's +2, and only
//       with its +1;
//   +2 at a chlorine, bromine or sulfur spacing: 0.02 to 2.3 times the
//       monoisotopic height (one sulfur gives 0.045, two bromines 1.95);
//   +3 and +4: the 13C peaks of the +2, the +3 at most twice the model's
//       +1 ratio (and 0.03) of the +2, the +4 at most 1.1 times the +2;
//       after a chlorine or bromine +2 the +4 may be a second one.
// So an unrelated ion that happens to co-elute one unit higher is not taken
// in: its height or its profile gives it away.

#include "feature.h"

#include <vector>

namespace velmora::features {

struct IsotopeRules {
  chemistry::Tolerance tolerance{10, chemistry::Tolerance::Unit::kPpm};
  int maxCharge = 3;
  double minCorrelation = 0.7;  // Pearson over the monoisotopic peak's scans
};

// Joins the isotope features into their monoisotopic ones: the features
// come back without the joined ones, each with its charge (signed by the
// polarity; 0 when no isotope says it), isotope count, m/z and heights.
std::vector<Feature> JoinIsotopes(std::vector<Feature> features, spectra::Polarity polarity, const IsotopeRules& rules);

// The +k height ratios (monoisotopic = 1, k = 0..4) that the model molecule
// of this mass has, from IsoSpec.
const std::vector<double>& ModelRatios(double mass);

}  // namespace velmora::features
