#pragma once

// The explanation of one spectrum as the spectrum window shows it: the
// spectrum itself and the ranked hypotheses, each with the peaks it explains.
// The hypothesis table, the peak table and the plot all read this one value,
// so a new answer or a new choice of hypothesis shows everywhere at once.

#include "spectrum.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace velmora::viewer {

// The engine's own answer and request, kept for what is computed from them
// later (the formula candidates of a hypothesis); see explain_bridge.h.
struct EngineAnswer;

// One explained peak of one hypothesis.
struct PeakAnnotation {
  int peak = 0;  // index into Answer::spectrum.peaks
  QString ion;   // canonical bracket notation, "[M+Na]+"
  int charge = 1;   // signed
  int isotope = 0;  // 0 for the monoisotopic peak, k for the +k peak
  double theoreticalMz = 0;
  double errorPpm = 0;
  double errorMda = 0;
};

struct AnswerHypothesis {
  int rank = 1;
  double neutralMass = 0;
  double score = 0;
  int peaksExplained = 0;
  QStringList ions;  // the ions of the monoisotopic peaks, in the engine's order
  std::vector<PeakAnnotation> annotations;
};

struct Answer {
  // What the "spectrum" column of an export says: the title, or FILE:INDEX.
  QString spectrumName;
  // What an export's file is named after: ExportBaseName of its file and spectrum.
  QString exportName;
  spectra::Spectrum spectrum;
  std::vector<AnswerHypothesis> hypotheses;  // in the engine's order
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
