#pragma once

// Which peaks of a spectrum are which ions of which molecule.
//
// Known M (a mass or a formula): every peak that an ion of the list
// explains within the tolerance, one row per peak and ion, with the
// isotope peaks of each explained peak.
//
// Unknown M: every peak and ion gives a candidate neutral mass; candidates
// that agree within the tolerance are one hypothesis. A hypothesis explains
// each peak by at most one ion (the others are its alternatives) and each
// ion by at most one peak, and is scored
//
//   score = Σ over its explained peaks  5 + ln(prior) + 2·√(I/Imax) − w·(e/tol)²
//         + Σ over their isotope peaks  0.5
//
// with I the peak's intensity, Imax the spectrum's highest, e the m/z error
// and tol the tolerance at that m/z (in Da), w = tol / 10 mDa kept within
// 1..5: each peak that agrees on M is strong evidence (5), weighed by how
// common its ion is, how intense it is and how well it fits. A window of up
// to 10 mDa is rarely hit by chance, so there the error costs at most 1; in
// a wider one chance peaks land everywhere and true ones near the middle,
// and at 50 mDa and beyond a peak at the window's edge adds no evidence. Hypotheses are ranked by score rounded to 4 decimals, then
// by more explained peaks, then by lower neutral mass; equal scores take
// consecutive ranks in that order, and the shown top never ends inside a
// run of equal scores.
//
// MS2 (a precursor m/z): the hypotheses are the ions of the list that
// explain the precursor, scored 5 + ln(prior); fragments are not adducts.
// A file that states the precursor's ion (and gives the precursor) says
// which it is: that ion alone is the hypothesis when the list holds it and
// its charge fits, unless statedIon is off.
//
// Isotope peaks (see isotope_envelopes.h) belong to their monoisotopic peak
// and are never explained as other ions; with M unknown, a charge of 2 or
// more is only taken where the peak's envelope has that spacing or the peak
// has none. A known M keeps its ion on any peak that is no isotope peak,
// whatever charge a (possibly noisy) envelope suggests; its isotope rows
// then come only from an envelope of the ion's own charge.

#include "expected.h"
#include "ion_list.h"
#include "molecular_formula.h"
#include "spectrum.h"
#include "tolerance.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace velmora::explain {

struct ExplainRequest {
  IonList ions;                       // already within the charge and multimer limits
  chemistry::Tolerance tolerance;
  std::optional<double> neutralMass;  // known M
  std::optional<chemistry::Formula> formula;     // known M by its formula: mass and isotope pattern
  std::optional<double> precursorMz;  // an MS2 spectrum's precursor
  std::optional<int> precursorCharge; // signed, when known
  double minIntensityPercent = 0;     // peaks below this share of the highest are left out
  int top = 5;                        // hypotheses shown (more when the last ones tie)
  int maxCharge = IonLimits{}.maxCharge;  // the highest charge an envelope may have, that of the ions
  bool isotopes = true;               // look for isotope envelopes
  bool statedIon = true;              // take the precursor's ion that the file states
};

// One explained peak: the ion (index into the request's list), the isotope
// peak (0 for the monoisotopic one) and the error.
struct PeakRow {
  std::size_t peak = 0;  // index into Explanation::peaks
  std::size_t ion = 0;
  int isotope = 0;
  double theoreticalMz = 0;
  double errorPpm = 0;
  double errorMilliDalton = 0;
};

// A fragment peak of a product-ion spectrum read as a part of the
// hypothesis's precursor ion (filled by the fragment explanation, fragments/).
struct FragmentRow {
  std::size_t peak = 0;  // index into Explanation::peaks
  int charge = 1;
  int isotope = 0;
  QString formula;       // the fragment ion, "C10H9O2+"
  QString loss;          // the listed losses from the precursor, "H2O+CO"; empty when none
  double theoreticalMz = 0;
  double errorPpm = 0;
  double errorMilliDalton = 0;
};

struct Hypothesis {
  int rank = 0;
  double neutralMass = 0;
  double score = 0;
  int explainedPeaks = 0;           // monoisotopic peaks explained
  std::vector<PeakRow> rows;        // by peak m/z; isotope rows after their peak
  std::vector<PeakRow> alternatives;  // other ions within the tolerance of explained peaks
  std::vector<FragmentRow> fragments;  // by peak m/z; product-ion spectra only
  QStringList compounds;               // known compounds of this M, from a library
  // Formula candidates of this M with their scores, best first, from the
  // formula search (formula/), for the table's formula columns.
  std::vector<std::pair<QString, double>> formulas;
};

struct Explanation {
  std::vector<spectra::Peak> peaks;     // the peaks used, sorted by m/z
  std::vector<Hypothesis> hypotheses;   // in rank order
  std::vector<std::size_t> unexplained; // peaks that no shown hypothesis explains
  std::size_t hypothesisCount = 0;      // before the top was taken
  // The precursor m/z, put among the peaks without intensity because no
  // peak lies at it: its intensity is unknown, not 0.
  std::optional<std::size_t> missingPrecursor;
};

Expected<Explanation> Explain(std::span<const spectra::Peak> peaks, const ExplainRequest& request);

// A spectrum from a file: an MS2 spectrum's precursor (and its charge and
// stated ion) come from the file unless the request gives one. Refuses (kRefused, with the
// reason alone) a spectrum without peaks, one of the other polarity, and an
// MS2 spectrum without a precursor, whose fragments are no adducts.
Expected<Explanation> ExplainSpectrum(const spectra::Spectrum& spectrum, const ExplainRequest& request,
                                      spectra::Polarity mode);

// The entry of the list that a stated ion is, in any notation the ion reader
// takes; none when it does not read or the list lacks it.
std::optional<std::size_t> StatedIonEntry(const IonList& ions, const QString& stated);

// The score of one explained peak, as above: the error and the tolerance's
// width at its m/z in Da.
double PeakScore(double prior, double relativeIntensity, double error, double window);

}  // namespace velmora::explain
