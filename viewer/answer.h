#pragma once

// The explanation of one spectrum as the spectrum window shows it: the
// spectrum itself and the ranked hypotheses, each with the peaks it explains.
// The hypothesis table, the peak table and the plot all read this one value,
// so a new answer or a new choice of hypothesis shows everywhere at once.

#include "spectrum.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace velmora::viewer {

// The engine's own answer and request, kept for what is computed from them
// later (the formula candidates of a hypothesis); see explain_bridge.h.
struct EngineAnswer;

// One explained peak of one hypothesis: an ion of M, or in a product-ion
// spectrum a fragment of the precursor ion.
struct PeakAnnotation {
  int peak = 0;  // index into Answer::spectrum.peaks
  QString ion;   // canonical bracket notation, "[M+Na]+"; empty for a fragment
  int charge = 1;   // signed
  int isotope = 0;  // 0 for the monoisotopic peak, k for the +k peak
  double theoreticalMz = 0;
  double errorPpm = 0;
  double errorMda = 0;
  // A fragment's ion formula ("C10H9O2+", "C9H8O3•+" for a radical) and the
  // listed losses from the precursor that lead to it ("H2O+CO"), else empty.
  QString fragment{};
  QString loss{};
};

// What the plot writes above a peak of an annotation: the ion, "+k" for an
// isotope peak, and for a fragment its losses ("-H2O-CO") or, when no listed
// loss leads to it, its formula.
QString AnnotationLabel(const PeakAnnotation& annotation);

struct AnswerHypothesis {
  int rank = 1;
  double neutralMass = 0;
  double score = 0;
  int peaksExplained = 0;
  QStringList ions;  // the ions of the monoisotopic peaks, in the engine's order
  QStringList compounds;  // the known compounds of M, from the library when one is set
  std::vector<PeakAnnotation> annotations;
};

struct Answer {
  // What the "spectrum" column of an export says: the title, or FILE:INDEX.
  QString spectrumName;
  // What an export's file is named after: ExportBaseName of its file and spectrum.
  QString exportName;
  spectra::Spectrum spectrum;
  std::vector<AnswerHypothesis> hypotheses;  // in the engine's order
  // The precursor m/z put among the peaks of a product-ion spectrum because
  // no peak lies at it: its intensity is unknown, not 0.
  std::optional<int> missingPrecursor;
  bool compoundsNamed = false;  // a library named the compounds of each M
  std::shared_ptr<const EngineAnswer> engine;  // null for an answer made by hand
};

using SharedAnswer = std::shared_ptr<const Answer>;

// The name an export gives the spectrum, as the command line does.
QString SpectrumName(const spectra::Spectrum& spectrum, const QString& file);

// The name an export's file is given: the file's own name without its folders
// and extension, then the spectrum's title or index ("KNA00001_1",
// "run_scan=17"), with the characters a file name cannot hold made "_".
QString ExportBaseName(const QString& file, const spectra::Spectrum& spectrum);

}  // namespace velmora::viewer
