#pragma once

// Between the window's settings and the explanation engine: the texts of the
// settings read into the engine's terms (a message naming the field when one
// does not read), the engine's answer turned into what the tables and the
// plot show, and the line-by-line check of an ion list being edited.

#include "answer.h"
#include "compound_library.h"
#include "decomposer.h"
#include "expected.h"
#include "explainer.h"
#include "formula_search.h"
#include "spectrum.h"
#include "viewer_settings.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora::viewer {

// The engine's request for one spectrum and the polarity it was read for.
struct SpectrumRequest;

struct EngineAnswer {
  explain::ExplainRequest request;
  explain::Explanation answer;
  // A product-ion spectrum's hypotheses were ranked by their fragments:
  // each one's formula candidates, scored by them, in the hypotheses' order.
  bool productIons = false;
  std::vector<std::vector<formula::FormulaCandidate>> candidates;
};

// The decomposition tables of the default element ranges, built once, on
// the first worker that needs them.
const Expected<formula::Decomposer>& SharedDecomposer();

// The compound library of a file, read on the worker that first asks for it
// and kept while the file stays as it was (its size and time), so that every
// explanation does not read it again. Safe from any thread.
Expected<std::shared_ptr<const compounds::CompoundLibrary>> CachedCompoundLibrary(const QString& path);

// Reads the settings for one spectrum; place names the spectrum in messages.
Expected<std::shared_ptr<const SpectrumRequest>> ReadRequest(const ViewerSettings& settings,
                                                            const spectra::Spectrum& spectrum, const QString& place);

// The engine's answer for the spectrum, as velmora-cli explain gives it: a
// product-ion spectrum's fragments explained and its hypotheses ranked by
// them, and with a library the known compounds of each M. Runs on a worker
// thread.
Expected<Answer> ExplainSpectrum(spectra::Spectrum spectrum, const QString& spectrumName,
                                 const SpectrumRequest& request);

// The known neutral mass of the Known M box: empty text for an unknown M, a
// number, or a formula whose monoisotopic mass it is.
Expected<std::optional<double>> ReadKnownMass(const QString& text);

// One line of an ion list as the editing dialog shows it.
struct IonLineCheck {
  int line = 0;      // counting from 1
  bool ok = true;    // blank and comment lines are ok and have no ion
  QString ion;       // the canonical notation, empty for blank or comment lines
  std::optional<double> mz;  // for the current M, when one is known
  QString message;   // what is wrong with the line
};
std::vector<IonLineCheck> CheckIonList(const QString& text, spectra::Polarity polarity,
                                       std::optional<double> knownMass);

// The whole answer as the command line's explanation writes it: its header
// and one row per explained peak of every hypothesis, in rank order (CSV or
// TSV), each line ending in "\n".
QString AnswerReportText(const Answer& explanation, bool csv);

// The shipped list of the polarity, as text the dialog can edit.
QString DefaultIonListText(spectra::Polarity polarity);

}  // namespace velmora::viewer
