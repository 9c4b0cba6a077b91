#pragma once

// Ion species in the bracket notation of the field: "[M+H]+", "[2M+Na]+",
// "[M+2H]2+", "[M-H2O+H]+", "[M+CH3COO]-", "[M]+". An ion is the number of
// molecules, the signed net change of atoms and the signed charge; two
// notations with the same three are the same ion ("[M+CH3COO]-",
// "[M-H+C2H4O2]-" and "[M+Hac-H]-") and have one canonical notation.
//
// Its m/z for a neutral monoisotopic mass M is (n·M + Δ − z·mₑ)/|z|, with Δ
// the mass of the net change computed from the element masses and mₑ the
// electron mass, so [M+H]+ is M + 1.007276 and [M-H]- is M − 1.007276.

#include "elements.h"
#include "expected.h"
#include "molecular_formula.h"

#include <QString>
#include <QStringView>

namespace velmora::chemistry {

// The most molecules and the largest charge an ion may have: far beyond any
// small molecule, small enough that every mass stays exact.
inline constexpr int kMaxIonMultimer = 100;
inline constexpr int kMaxIonCharge = 100;

struct IonSpecies {
  int multimer = 1;  // n of [nM...]
  Formula delta;     // atoms gained (positive counts) and lost (negative)
  int charge = 1;    // signed: -2 for 2-

  friend bool operator==(const IonSpecies&, const IonSpecies&) = default;
};

// The mass of the net change of atoms, without the electrons.
double DeltaMass(const IonSpecies& ion);
// The m/z of the monoisotopic ion of a neutral mass.
double IonMz(const IonSpecies& ion, double neutral_mass);
// The neutral mass whose monoisotopic ion has this m/z.
double NeutralMass(const IonSpecies& ion, double mz);

// The same, from the ion's Δ already computed: the form that the inner loops
// of the engine use.
inline double IonMzOf(double neutral_mass, int multimer, double delta_mass, int charge);
inline double NeutralMassOf(double mz, int multimer, double delta_mass, int charge);

// Reads a bracket notation. Terms are "+" or "-", an optional count and a
// formula or abbreviation ("+2ACN", "-H2O", "+CH3COO"); the charge after the
// bracket is "+", "-", or a count and a sign ("2+"). White space around the
// notation is ignored. The short forms of the field are read as the bracket
// notation: "M+H", "M+H+" and "[M+H]" as "[M+H]+", "M-H-" as "[M-H]-",
// "M+2H" as "[M+2H]2+" (the charge the carriers add up to), and the
// bracketed molecule "[(M+CH3COOH)-H]-" as "[M+CH3COOH-H]-". The failure
// shows the text and the character at which it went wrong.
Expected<IonSpecies> ParseIonSpecies(QStringView text);

// The canonical notation: the net change written with the fewest terms from
// the usual charge carriers (H, NH4, Li, Na, K, Cl, Br, HCOO, CH3COO, CF3COO),
// solvents (ACN, MeOH, IsoProp, DMSO) and neutrals (H2O, NH3, CO, CO2), a
// decomposition whose carriers add up to the charge preferred, whatever is
// left written as a formula in Hill order. Gains come before losses, neutrals
// before carriers: "[M+ACN+2H]2+", "[M+H-H2O]+", "[M+Na-2H]-".
QString IonNotation(const IonSpecies& ion);

// ---- inline ----

inline double IonMzOf(double neutral_mass, int multimer, double delta_mass, int charge) {
  const double mass = multimer * neutral_mass + delta_mass - charge * kElectronMass;
  return mass / (charge < 0 ? -charge : charge);
}

inline double NeutralMassOf(double mz, int multimer, double delta_mass, int charge) {
  const double mass = mz * (charge < 0 ? -charge : charge) - delta_mass + charge * kElectronMass;
  return mass / multimer;
}

}  // namespace velmora::chemistry
