/*
 * Finds pairs of features that two different ions of one neutral mass would explain. Readings
 * turns a feature into its possible masses, sorted, and FindIonLinks walks two such lists side by
 * side for features close in apex time. The profiles are compared only after a first mass match,
 * and that one result serves all links of the pair.
 */
#include "ion_links.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <tuple>

namespace velmora::groups {
namespace {

// One reading of a feature: its M as ion `ion`, and how far that M may be off.
struct Reading {
  double mass = 0;
  double slack = 0;
  int ion = 0;
};

std::vector<Reading> Readings(const features::Feature& feature, const explain::IonList& ions,
                              const chemistry::Tolerance& tolerance) {
  std::vector<Reading> readings;
  const double mzSlack = tolerance.AbsoluteAt(feature.mz);
  for (std::size_t k = 0; k < ions.size(); ++k) {
    const explain::IonEntry& ion = ions[k];
    if (!ChargeFits(feature.charge, ion)) continue;
    const double mass = chemistry::NeutralMassOf(feature.mz, ion.species.multimer, ion.deltaMass, ion.species.charge);
    // An ion whose added mass outweighs what the m/z allows gives no positive M; written this way,
    // the test drops NaN too.
    if (!(mass > 0)) continue;
    // With 0.002 allowed on the m/z, an ion of two molecules and charge 1 leaves 0.001 in M, one
    // of a single molecule and charge 2 leaves 0.004.
    readings.push_back({mass, mzSlack * std::abs(ion.species.charge) / ion.species.multimer, static_cast<int>(k)});
  }
  // FindIonLinks stops at the first mass out of reach, so it needs this order.
  std::sort(readings.begin(), readings.end(), [](const Reading& x, const Reading& y) { return x.mass < y.mass; });
  return readings;
}

}  // namespace

bool ChargeFits(int featureCharge, const explain::IonEntry& ion) {
  const int size = std::abs(ion.species.charge);
  // Only the size of the charge counts: 2 fits ions of +2 and -2, so the polarity has to come from
  // the ion list.
  return featureCharge == 0 ? true : size == std::abs(featureCharge);
}

std::vector<IonLink> FindIonLinks(const std::vector<features::Feature>& features, const explain::IonList& ions,
                                  const chemistry::Tolerance& tolerance, const CoelutionSettings& coelution) {
  const int count = static_cast<int>(features.size());
  std::vector<std::vector<Reading>> readings(count);
  std::vector<double> widest(count, 0);  // the largest slack of each feature's readings
  for (int f = 0; f < count; ++f) {
    readings[f] = Readings(features[f], ions, tolerance);
    for (const Reading& r : readings[f]) widest[f] = std::max(widest[f], r.slack);
  }
  std::vector<int> byTime(count);
  std::iota(byTime.begin(), byTime.end(), 0);
  std::stable_sort(byTime.begin(), byTime.end(), [&](int x, int y) { return features[x].rt < features[y].rt; });

  std::vector<IonLink> links;
  for (int p = 0; p < count; ++p) {
    const int first = byTime[p];
    for (int q = p + 1; q < count && features[byTime[q]].rt - features[first].rt <= coelution.maxApexDistance; ++q) {
      const int second = byTime[q];
      // byTime gives the pair in order of elution; a link wants the smaller index first.
      const int a = std::min(first, second);
      const int b = std::max(first, second);
      // Two features at one m/z are one ion twice (isomers), never two ions.
      if (tolerance.Accepts(features[b].mz, features[a].mz)) continue;
      // Outer empty: not compared yet. Inner empty: compared and not co-eluting.
      std::optional<std::optional<Coelution>> shape;  // computed once, when a mass matches
      const std::vector<Reading>& ra = readings[a];
      const std::vector<Reading>& rb = readings[b];
      std::size_t start = 0;
      for (const Reading& x : ra) {
        // The slacks of b's readings differ, so the widest bounds the walk and the test on allowed
        // decides. With 0.001 here and a widest of 0.004 the reach is 0.005, yet a reading of
        // slack 0.002 must lie within 0.003.
        const double reach = x.slack + widest[b];
        while (start < rb.size() && rb[start].mass < x.mass - reach) ++start;
        for (std::size_t k = start; k < rb.size() && rb[k].mass <= x.mass + reach; ++k) {
          const Reading& y = rb[k];
          const double allowed = x.slack + y.slack;
          const double difference = y.mass - x.mass;
          // Features 1.5 tolerances apart in m/z pass the check above, yet as the same ion their
          // masses agree within the summed slacks; hence the test for equal ions.
          if (std::abs(difference) > allowed || x.ion == y.ion) continue;
          if (!shape) shape = Coelute(features[a], features[b], coelution);
          if (!*shape) break;
          IonLink link;
          link.a = a;
          link.b = b;
          link.ionA = x.ion;
          link.ionB = y.ion;
          const double wx = 1 / (x.slack * x.slack), wy = 1 / (y.slack * y.slack);
          // Slacks of 0.002 and 0.001 weigh 1 to 4, so masses 200.000 and 200.001 give 200.0008.
          link.neutralMass = (wx * x.mass + wy * y.mass) / (wx + wy);
          link.errorPpm = difference / link.neutralMass * 1e6;
          link.relativeError = allowed > 0 ? difference / allowed : 0;
          link.coelution = **shape;
          links.push_back(link);
        }
        // The inner break leaves only b's readings; without this one the rest of a's would still
        // be tried.
        if (shape && !*shape) break;
      }
    }
  }
  // Pairs were visited by time. No two links share all four keys, so the order is fully
  // determined.
  std::sort(links.begin(), links.end(), [](const IonLink& x, const IonLink& y) {
    return std::tie(x.a, x.b, x.ionA, x.ionB) < std::tie(y.a, y.b, y.ionA, y.ionB);
  });
  return links;
}

}  // namespace velmora::groups
