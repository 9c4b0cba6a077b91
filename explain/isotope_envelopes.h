#pragma once

// Isotope envelopes in a peak list. A peak's envelope is the run of peaks
// above it at the isotope spacings for one charge z:
//   +1: 1.003355/z (13C)
//   +2: 2.006710/z (13C2), 1.99705/z (37Cl), 1.99795/z (81Br), 1.99580/z (34S)
//   +3, +4: one more 13C spacing each
// A spacing matches when the peaks are that far apart within twice the
// tolerance (each peak carries its own error) plus 1.5 mDa/z for the fine
// structure that an unresolved isotope peak averages (15N, 2H, 33S move the
// +1 centroid by up to a millidalton).
//
// Without a formula, an isotope peak must be plausible for a small molecule
// of the ion's mass m = m/z·z: the +1 peak at most 0.0012·m + 0.1 times the
// monoisotopic peak (carbon-rich molecules reach about 0.0009·m), a 13C2 +2
// peak at most the square of that bound over two plus 0.1, a +2 peak at a
// chlorine, bromine or sulfur spacing at most 2 times the monoisotopic peak
// (two bromines give 1.95), and every later peak at most 1.2 times the
// preceding one's bound. With a formula, the pattern of IsoSpec decides.
//
// Without its +1 peak, an envelope needs a chlorine or bromine +2 peak of at
// least a fifth of the monoisotopic peak. The envelope's spacing decides the charge: the peaks are read from low to
// high m/z, and the highest charge whose +1 (or chlorine/bromine +2) peak is
// found wins, since a 2+ envelope also holds peaks one unit apart.

#include "isotope_pattern.h"
#include "spectrum.h"
#include "tolerance.h"

#include <optional>
#include <span>
#include <vector>

namespace velmora::explain {


struct IsotopePeak {
  std::size_t peak = 0;  // index into the peak list
  int isotope = 0;       // k of the +k peak
  double spacing = 0;    // the spacing from the monoisotopic peak, times z
};

struct Envelope {
  int charge = 0;  // 0: no isotope peak found
  std::vector<IsotopePeak> isotopes;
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
