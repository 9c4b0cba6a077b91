#pragma once

// The fragment peaks of a product-ion spectrum read as parts of its
// precursor ion: every peak below the precursor gets the subformulas of the
// precursor ion's atoms whose ion lies within the tolerance (the formula
// decomposer, each element bounded by its count in the precursor), and one
// of them is chosen:
//
//   1. the precursor less a chain of listed neutral losses: a heavier
//      chosen fragment's chain and one loss more where one leads to it (the
//      smallest such loss), else
//      the shortest chain of at most `mostLosses` ("H2O+2CO"); the closest
//      in mass;
//   2. else the 13C peak of a lighter explained fragment (1.003355 u above
//      it within twice the tolerance and 1.5 mDa, and no more intense than
//      1.5 times what its carbon atoms give plus 10 % of the lighter peak),
//      with that fragment's formula, loss and chaining;
//   3. else a heavier chosen fragment less one listed loss;
//   4. else any subformula, even-electron ions before odd-electron ones,
//      then the closest in mass.
//
// Fragment ions carry one charge of the precursor's sign. A subformula is an
// ion when its ring and double bond equivalents, 1 + sum(n * (valence - 2)) / 2
// with the valences of formula_rules.h, are at least -0.5: a whole number
// marks an odd-electron (radical) ion, a half one an even-electron ion.
// Both are allowed; the notation marks the radical ("C9H8O2•+").
//
// The fragment score says how much of the fragment intensity the precursor
// formula explains and how much of that is explained by chains of losses:
//
//   score = -10 * (1 - explained) - 3 * (explained - chained)
//
// with explained the share of the fragment peaks' intensity that has a
// formula, each peak weighed by 1 - (error / tolerance)^2 / 2, and chained
// the share of the peaks read by rules 1 and 3 (and their 13C peaks). It is 0 for a spectrum
// that the formula explains whole by listed losses, -10 when no peak fits.
// A spectrum without fragment peaks scores 0.

#include "expected.h"
#include "molecular_formula.h"
#include "neutral_losses.h"
#include "spectrum.h"
#include "tolerance.h"

#include <QString>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace velmora::fragments {

inline constexpr double kExplainedWeight = 10;
inline constexpr double kChainWeight = 3;

struct FragmentSettings {
  chemistry::Tolerance tolerance;
  int mostLosses = 3;  // listed losses chained to read a fragment from the precursor
};

struct PrecursorIon {
  chemistry::Formula atoms;  // the ion's atoms: n times the molecule and the ion's change
  int charge = 1;          // signed
  double mz = 0;           // the observed precursor m/z: the peaks from it up are no fragments
};

struct FragmentMatch {
  std::size_t peak = 0;  // index into the peaks
  chemistry::Formula atoms;  // of the fragment ion
  int charge = 1;          // signed
  bool oddElectron = false;
  int isotope = 0;         // 1 for the 13C peak of a fragment
  double theoreticalMz = 0;
  double errorPpm = 0;
  double errorMilliDalton = 0;
  QString loss;          // the listed losses from the precursor ("H2O+CO"), empty when none
  bool chained = false;  // read from the precursor or a heavier fragment by listed losses
};

// "C10H9O2+", "C9H8O2•+", "C6H5O-": Hill order, the radical dot, the charge.
QString FragmentNotation(const FragmentMatch& match);

struct FragmentExplanation {
  std::vector<FragmentMatch> matches;  // by peak m/z
  std::size_t fragmentPeaks = 0;       // peaks below the precursor
  double fragmentIntensity = 0;        // their summed intensity
  double explainedShare = 0;           // 0..1, weighed by the errors as in the score
  double explainedIntensityShare = 0;  // 0..1, the plain share of intensity with a formula
  double chainedShare = 0;
  double score = 0;
};

// The peaks must be sorted by m/z. Refused: a precursor without atoms or
// with a negative count, a charge of 0.
Expected<FragmentExplanation> ExplainFragments(std::span<const spectra::Peak> peaks, const PrecursorIon& precursor,
                                               const LossList& losses, const FragmentSettings& settings);

// The fragments of many precursor ions of one spectrum, as ExplainFragments
// gives them: the chains of listed losses are found by the difference they
// make, once for all the precursors. The peaks and losses must outlive the
// reader.
class FragmentReader {
 public:
  FragmentReader(std::span<const spectra::Peak> peaks, const LossList& losses, const FragmentSettings& settings);
  ~FragmentReader();
  FragmentReader(const FragmentReader&) = delete;
  FragmentReader& operator=(const FragmentReader&) = delete;

  Expected<FragmentExplanation> Explain(const PrecursorIon& precursor);

 private:
  struct Chains;
  std::span<const spectra::Peak> peaks_;
  const LossList& losses_;
  FragmentSettings settings_;
  std::unique_ptr<Chains> chains_;
};

}  // namespace velmora::fragments
