#pragma once

// Isotope envelopes in a peak list. A peak's envelope is the run of peaks
// above it at the isotope spacings for one charge z:
//   13C:      +1 at 1.003355/z, +2 at 2.006710/z, then one 13C spacing each
//   Cl, Br:   the M+2, M+4, M+6... peaks of n chlorine and m bromine atoms
//             (n up to 6, m up to 4), at the mean spacing of their isotopologues
//             (1.99705 per 37Cl, 1.99795 per 81Br), each with its 13C peak
//   34S:      +2 at 1.99580/z
// A spacing matches when the peaks are that far apart within twice the
// tolerance (each peak carries its own error) plus 1.5 mDa/z for the fine
// structure that an unresolved isotope peak averages (15N, 2H, 33S move the
// +1 centroid by up to a millidalton).
//
// Without a formula, an isotope peak must be plausible for a small molecule
// of the ion's mass m = m/z·z: the +1 peak at most 0.0012·m + 0.1 times the
// monoisotopic peak (carbon-rich molecules reach about 0.0009·m), a 13C2 +2
// peak at most the square of that bound over two plus 0.1, and every later
// 13C peak at most 1.2 times the preceding one's bound. Chlorine and bromine
// decide by their pattern: of the ClnBrm whose every peak of 15 % or more of
// the monoisotopic one is seen within a factor of two of its expected
// height, the one that explains the most peaks, then the closest, wins; its
// peaks are taken whether or not a 13C2 peak stands beside them (at high
// resolution both are seen). A 34S peak is taken at most twice the
// monoisotopic one when no halogen fits.
//
// The envelope's spacing decides the charge: the peaks are read from low to
// high m/z, and the highest charge whose envelope fits wins, since a 2+
// envelope also holds peaks one unit apart. A charge of 2 or more needs its
// +1 peak of at least 0.0002·m (no molecule of that size has fewer carbons)
// and one more isotope peak: a lone noise peak at half a spacing makes no
// doubly charged ion. A charge of 1 needs its +1 peak or a chlorine or
// bromine pattern.

#include "isotope_pattern.h"
#include "spectrum.h"
#include "tolerance.h"

#include <optional>
#include <span>
#include <vector>

namespace velmora::explain {

struct IsotopePeak {
  std::size_t peak = 0;  // index into the peak list
  int isotope = 0;       // k of the +k peak (resolved fine structure: two peaks of one k)
  double spacing = 0;    // the spacing from the monoisotopic peak, times z
};

// The M+2k peaks (k = 1..chlorine+bromine) of chlorine and bromine atoms
// alone: their abundance relative to the monoisotopic peak and their mean
// spacing from it.
struct HalogenPattern {
  int chlorine = 0;
  int bromine = 0;
  std::vector<double> relative;  // [k-1]: the M+2k peak
  std::vector<double> spacing;
};
// Every ClnBrm with n from 0 to 6 and m from 0 to 4, at least one atom.
const std::vector<HalogenPattern>& HalogenPatterns();

struct Envelope {
  int charge = 0;  // 0: no isotope peak found
  std::vector<IsotopePeak> isotopes;  // by isotope k
};

// For every peak (sorted by m/z): its envelope if it is a monoisotopic
// peak, and the monoisotopic peak it belongs to if it is an isotope peak.
struct EnvelopeMap {
  std::vector<Envelope> envelopes;
  std::vector<std::optional<std::size_t>> monoisotopicOf;
  bool IsIsotopePeak(std::size_t peak) const { return monoisotopicOf[peak].has_value(); }
  // Whether an ion of this charge may be explained by the peak: any charge
  // without an envelope, otherwise the envelope's charge.
  bool AllowsCharge(std::size_t peak, int charge) const;
};

EnvelopeMap FindEnvelopes(std::span<const spectra::Peak> peaks, const chemistry::Tolerance& tolerance, int maxCharge);

// Whether an observed +k intensity ratio fits the pattern: within a factor
// of two of the expected ratio, or within 0.03 of it for small peaks.
bool FitsPattern(const chemistry::FormulaPattern& pattern, int isotope, double observedRatio);

}  // namespace velmora::explain
