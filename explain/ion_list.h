#pragma once

// The ions that an explanation tries. The shipped lists hold the common
// electrospray ions of each mode with a prior (how often the ion is seen,
// relative to [M+H]+ or [M-H]- at 1), which the ranking weighs. A list of
// one's own is a text file:
//
//   # comment                      "#" starts a comment anywhere on a line
//   [M+H]+        1.0              an ion and its prior (0.1 when left out)
//   include default                the shipped list of the mode, here
//   carrier +Na                    generated ions: a charge carrier, gained
//   carrier -H                     or lost (H, Li, Na, K, NH4, Cl, Br, I,
//   carrier +Ca 2+                 HCOO, CH3COO, CF3COO, OH; others give
//                                  the charge of one unit)
//   gain ACN 0-2                   a neutral gained 0 to 2 times
//   loss H2O 0-2                   a neutral lost 0 to 2 times
//   limit 3                        at most 3 neutral units in all (default 2)
//
// A list without "include default" replaces the shipped one. When an ion
// comes twice (in any notation), the later prior counts.

#include "expected.h"
#include "ion_species.h"
#include "molecular_formula.h"
#include "spectrum.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace velmora::explain {

struct IonEntry {
  chemistry::IonSpecies species;
  QString notation;      // canonical
  double deltaMass = 0;  // the mass of the net change, without electrons
  double prior = 1;      // 0 < prior <= 1
};

using IonList = std::vector<IonEntry>;

IonEntry MakeIonEntry(const chemistry::IonSpecies& species, double prior);

// The charge and multimer limits that apply to every list.
struct IonLimits {
  int maxCharge = 3;
  int maxMultimer = 3;
};

// The shipped list of a mode (positive for kUnknown), as text and as read.
QString DefaultIonListText(spectra::Polarity polarity);
const IonList& DefaultIonList(spectra::Polarity polarity);

// Reads a list; `source` names the file in messages ("ions.txt:4: ...").
Expected<IonList> ReadIonList(QStringView text, const QString& source, spectra::Polarity polarity,
                              const IonLimits& limits = {});
// Reads the list file at path ("-": standard input).
Expected<IonList> LoadIonList(const QString& path, spectra::Polarity polarity, const IonLimits& limits = {});

// The entries within the limits (|charge| and molecule count), in order.
IonList LimitIonList(const IonList& list, const IonLimits& limits);

// ---- generated lists ----

struct Carrier {
  chemistry::Formula change;  // signed: -H for the lost proton
  int charge = 1;  // what one unit adds to the charge
};

struct NeutralChange {
  chemistry::Formula formula;
  int minCount = 0;  // signed: a loss counts negative, "loss H2O 0-2" is -2..0
  int maxCount = 0;
};

// The most times a generated list takes one neutral ("gain ACN 0-100"),
// and the most neutral units of its "limit".
inline constexpr int kMaxNeutralCount = 100;

struct IonGeneration {
  std::vector<Carrier> carriers;
  std::vector<NeutralChange> neutrals;
  int maxNeutralUnits = 2;  // the sum of |count| over the neutrals
  IonLimits limits;
};

// Every combination of carrier units (at most the charge limit plus two,
// never one carrier both gained and lost) whose charge has the mode's sign
// and at most the limit, with every combination of neutral counts within
// their ranges and the total, for 1 to the multimer limit molecules; ions
// of equal molecule count, change and charge come once. The prior of a
// generated ion is the shipped list's prior for it, or else
// 0.05 · 0.5^(neutral units). The list is ordered by molecule count, then
// charge size, then the mass of the change. Refused (kRefused) when it would
// hold more than kMaxGeneratedIons ions, which no spectrum needs and which
// would take long to write out: naming one ion of a large change costs up to
// a millisecond, so a thousand keep a list read in well under a second.
inline constexpr std::size_t kMaxGeneratedIons = 1000;
Expected<IonList> GenerateIonList(const IonGeneration& generation, spectra::Polarity polarity);

// ---- nominal lists ----

// A species in whole mass units, as the table-driven calculator takes them:
// what one unit adds to the charge and to the mass, and the counts tried.
struct NominalSpecies {
  QString name;
  int charge = 0;
  int minCount = 0;
  int maxCount = 0;
  int mass = 0;
};

struct NominalIonList {
  IonList ions;
  std::vector<std::vector<int>> counts;  // per ion: the molecules, then one count per species
};

// Every composition, minMultimer to maxMultimer molecules and one count per
// species within its range, whose charges add up to `charge` (not 0), as an
// ion of exactly the summed whole mass: its m/z is (n·M + Σ count·mass)/|z|
// to the last digit, no electron taken off, so that a whole-number M and
// tolerance of half a unit find what a whole-number search finds. Unlike a
// generated list, equal changes stay apart: each composition is its own ion.
NominalIonList MakeNominalIonList(const std::vector<NominalSpecies>& species, int minMultimer, int maxMultimer,
                                  int charge);

// The charge of a gained unit of a known carrier (+1 for H, Na, ...; -1 for
// Cl, HCOO, ...), 0 for a formula that is no known carrier.
int KnownCarrierCharge(const chemistry::Formula& carrier);

}  // namespace velmora::explain
