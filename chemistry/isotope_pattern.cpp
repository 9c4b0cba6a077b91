#include "isotope_pattern.h"

#include <IsoSpec++/fixedEnvelopes.h>
#include <IsoSpec++/isoSpec++.h>

#include <cmath>
#include <cstdlib>

namespace velmora::chemistry {
namespace {

// The mass that one more neutron adds on average in organic ions (13C-12C):
// it tells which peak an isotopologue belongs to; the peaks lie a whole
// neutron apart so any value near 1 sorts them the same.
constexpr double kNeutronShift = 1.0033548;

}  // namespace

std::vector<PatternPeak> IsotopePattern(std::span<const AtomCount> atoms, int charge, int most, double smallest) {
  std::vector<int> isotopeNumbers;
  std::vector<int> atomCounts;
  std::vector<std::vector<double>> masses;
  std::vector<std::vector<double>> probabilities;
  double monoisotopic = 0;
  for (const AtomCount& atom : atoms) {
    if (atom.count <= 0) continue;
    masses.emplace_back();
    probabilities.emplace_back();
    // Isotopes of no natural abundance (the table lists radioactive ones)
    // would only add impossible isotopologues.
    for (const Isotope& isotope : atom.element->isotopes) {
      if (isotope.abundance <= 0) continue;
      masses.back().push_back(isotope.mass);
      probabilities.back().push_back(isotope.abundance);
    }
    if (masses.back().empty()) {
      masses.pop_back();
      probabilities.pop_back();
      continue;
    }
    isotopeNumbers.push_back(static_cast<int>(masses.back().size()));
    atomCounts.push_back(atom.count);
    monoisotopic += atom.count * atom.element->monoisotopicMass;
  }
  if (atomCounts.empty() || most <= 0) return {};
  std::vector<const double*> massRows;
  std::vector<const double*> probabilityRows;
  for (std::size_t i = 0; i < masses.size(); ++i) {
    massRows.push_back(masses[i].data());
    probabilityRows.push_back(probabilities[i].data());
  }

  IsoSpec::Iso iso(static_cast<int>(atomCounts.size()), isotopeNumbers.data(), atomCounts.data(), massRows.data(),
                   probabilityRows.data());
  IsoSpec::IsoThresholdGenerator generator(std::move(iso), 1e-6, false);
  std::vector<double> weight(most, 0);
  std::vector<double> weightedMass(most, 0);
  double total = 0;
  while (generator.advanceToNextConfiguration()) {
    const double probability = generator.prob();
    total += probability;
    const long shift = std::lround((generator.mass() - monoisotopic) / kNeutronShift);
    // Isotopes lighter than the most abundant one (54Fe) fall before peak 0
    // and are not part of an envelope that starts at the monoisotopic ion.
    if (shift < 0 || shift >= most) continue;
    weight[shift] += probability;
    weightedMass[shift] += probability * generator.mass();
  }

  std::vector<PatternPeak> peaks;
  const double divisor = charge == 0 ? 1 : std::abs(charge);
  for (int k = 0; k < most; ++k) {
    if (weight[k] < smallest * total) break;
    const double mass = weightedMass[k] / weight[k] - charge * kElectronMass;
    peaks.push_back({mass / divisor, weight[k]});
  }
  double sum = 0;
  for (const PatternPeak& peak : peaks) sum += peak.intensity;
  for (PatternPeak& peak : peaks) peak.intensity /= sum;
  return peaks;
}

std::optional<FormulaPattern> PatternOf(const Formula& formula, int last) {
  if (formula.IsEmpty() || formula.HasNegativeCount()) return std::nullopt;
  // Beyond small-molecule sizes the fine structure grows without bound; such
  // a formula is left to the bound for unknown molecules.
  long long atoms = 0;
  for (const ElementCount& e : formula.Counts()) atoms += e.count;
  if (atoms > 20000) return std::nullopt;
  std::string text;
  for (const ElementCount& e : formula.Counts()) text += e.symbol + std::to_string(e.count);
  try {
    IsoSpec::FixedEnvelope fine = IsoSpec::FixedEnvelope::FromThreshold(IsoSpec::Iso(text.c_str()), 1e-7, false);
    const double mono = MonoisotopicMass(formula);
    FormulaPattern pattern;
    pattern.relative.assign(last + 1, 0);
    pattern.mass.assign(last + 1, 0);
    const double* masses = fine.masses();
    const double* probs = fine.probs();
    for (std::size_t c = 0; c < fine.confs_no(); ++c) {
      const long k = std::lround(masses[c] - mono);
      if (k < 0 || k > last) continue;
      pattern.relative[k] += probs[c];
      pattern.mass[k] += probs[c] * masses[c];
    }
    if (pattern.relative[0] <= 0) return std::nullopt;
    const double base = pattern.relative[0];
    for (int k = 0; k <= last; ++k) {
      pattern.mass[k] = pattern.relative[k] > 0 ? pattern.mass[k] / pattern.relative[k] : mono + k * kCarbon13Spacing;
      pattern.relative[k] /= base;
    }
    return pattern;
  } catch (...) {
    // IsoSpec throws on a symbol it does not know; such a formula has no pattern.
    return std::nullopt;
  }
}

}  // namespace velmora::chemistry
