#pragma once

// The elements as the isotope library tabulates them: the mass of each
// isotope, its natural abundance, and the monoisotopic mass that every exact
// mass of the program is built from. One table for the whole program, so the
// masses of ions, formulas and isotope patterns never disagree.

#include <span>
#include <string_view>

namespace velmora::chemistry {

// The electron's rest mass in unified atomic mass units (CODATA). An ion of
// charge z weighs z electrons less than its atoms.
inline constexpr double kElectronMass = 0.000548579909;

// The mass of a proton, the hydrogen atom less one electron: what [M+H]+ adds.
double ProtonMass();

struct Isotope {
  double mass = 0;
  double abundance = 0;  // fraction of the element's atoms, 0..1
  int massNumber = 0;
};

struct Element {
  std::string_view symbol;
  int atomicNumber = 0;
  // The mass of the most abundant isotope, as mass spectrometry uses it
  // (for carbon to bromine that is also the lightest one).
  double monoisotopicMass = 0;
  std::span<const Isotope> isotopes;  // lightest first
};

// The element of a symbol ("C", "Na", "Cl"), exactly as written (case
// matters); null for a symbol that names no element.
const Element* FindElement(std::string_view symbol);

}  // namespace velmora::chemistry
