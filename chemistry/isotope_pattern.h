#pragma once

// The isotope pattern of an ion as a spectrometer of ordinary resolution sees
// it: the isotopologues that IsoSpec++ computes, gathered by how many
// neutrons they carry above the monoisotopic ion (the M, M+1, M+2... peaks),
// each at the abundance-weighted mean of its isotopologues' m/z.

#include "elements.h"
#include "molecular_formula.h"

#include <optional>
#include <span>
#include <vector>

namespace velmora::chemistry {

struct AtomCount {
  const Element* element = nullptr;
  int count = 0;
};

struct PatternPeak {
  double mz = 0;
  double intensity = 0;  // relative: the M, M+1, ... peaks add up to 1
};

// The M, M+1, ... peaks of the ion made of these atoms, losing charge
// electrons (gaining them for a negative charge; 0 gives neutral masses),
// m/z divided by |charge|. Isotopologues below a millionth of the most
// abundant one are left out; the list stops at the first peak below
// `smallest` of the whole, at most `most` peaks. Peak 0 is the monoisotopic ion.
std::vector<PatternPeak> IsotopePattern(std::span<const AtomCount> atoms, int charge, int most = 8,
                                        double smallest = 1e-4);

// The spacings of the isotope peaks of the field, in Da for a single charge.
inline constexpr double kCarbon13Spacing = 1.003355;
inline constexpr double kChlorine37Spacing = 1.99705;
inline constexpr double kBromine81Spacing = 1.99795;
inline constexpr double kSulfur34Spacing = 1.99580;

// The last +k peak of a formula's pattern, unless asked for more.
inline constexpr int kFormulaPatternLast = 4;
// The last one that chlorine and bromine need: four bromines reach M+8.
inline constexpr int kHalogenPatternLast = 8;

// The isotope pattern of a neutral formula: relative abundance
// (monoisotopic = 1) and mean mass of the +k peaks, k = 0..last, from IsoSpec's
// fine structure. None for an empty formula, one with a loss, one beyond
// small-molecule sizes or one of a symbol IsoSpec does not know.
struct FormulaPattern {
  std::vector<double> relative;
  std::vector<double> mass;
};
std::optional<FormulaPattern> PatternOf(const Formula& formula, int last = kFormulaPatternLast);

}  // namespace velmora::chemistry
