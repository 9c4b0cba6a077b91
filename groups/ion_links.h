#pragma once

// Links between co-eluting features whose m/z are two ions of one neutral
// molecule M: feature a as ion i and feature b as ion j of the same M, for
// every pair of ions of the list. The ion arithmetic is the explanation's
// (IonMz, NeutralMass), so an ion means the same here as in a spectrum.
//
// Two m/z are ions of one M when the neutral masses they give differ by no
// more than both tolerances carried over to M: each feature's m/z may be off
// by the tolerance, which is |z|/n of it in M for an ion of n molecules and
// charge z. The link's M is the mean of the two, weighted by the inverse
// square of those tolerances, so a dimer's M (known twice as well) counts more.
//
// A feature whose isotopes gave it a charge takes only the ions of that
// charge; one without (a single trace, its isotopes below the noise) may be
// any ion, and the priors weigh the readings.

#include "coelution.h"
#include "feature.h"
#include "ion_list.h"
#include "tolerance.h"

#include <vector>

namespace velmora::groups {

struct IonLink {
  int a = 0;      // index of the first feature in the feature list
  int b = 0;      // index of the second (a < b)
  int ionA = 0;   // index of a's ion in the ion list
  int ionB = 0;
  double neutralMass = 0;
  double errorPpm = 0;  // M from b minus M from a, in ppm of M
  // The same in units of the allowed difference: -1..1.
  double relativeError = 0;
  Coelution coelution;
};

// Whether a feature of this charge (0 unknown) can be this ion.
bool ChargeFits(int featureCharge, const explain::IonEntry& ion);

// Every link between co-eluting features, sorted by a, b, ionA, ionB. The
// features are indexed by apex time and each pair within the apex distance
// is compared through the sorted neutral masses of their ions, so the cost
// follows the features that elute together, never all pairs of the run.
std::vector<IonLink> FindIonLinks(const std::vector<features::Feature>& features, const explain::IonList& ions,
                                  const chemistry::Tolerance& tolerance, const CoelutionSettings& coelution);

}  // namespace velmora::groups
