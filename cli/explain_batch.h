#pragma once

// What velmora-cli explain and summary share: the options of the request
// and the run of every spectrum of every file through the workers, the
// answers written in file order.

#include "command_outcome.h"
#include "explain_options.h"
#include "explainer.h"
#include "spectrum_reading.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::cli {

struct ExplainOptions {
  std::vector<std::string> files;
  IonListOptions list;
  // Unset: the default of the explanation's reader (explain_texts.h).
  std::optional<std::string> tolerance;
  std::optional<std::string> mass;
  std::optional<std::string> formula;
  std::optional<std::string> precursor;
  std::optional<std::string> minIntensity;
  std::optional<std::string> top;
  std::optional<std::string> spectrum;
  std::string format = "tsv";
  std::string formulas = "0";
  std::optional<std::string> losses;
  std::optional<std::string> library;
  std::string jobs;
  bool ignoreStatedIon = false;  // rank the precursor's ions freely, whatever the file states
};

// The request that every spectrum of the run is explained with: the texts
// of the options given over the defaults, read as the spectrum window reads
// its boxes; the failure names the option.
Expected<explain::ExplainRequest> MakeExplainRequest(const ExplainOptions& options);

// Without --mode, the mode that the spectra of the files (those the
// selector lets through) state: refused, naming --mode, when they state none,
// when they state both, and for standard input, which is read only once.
Expected<void> TakeModeFromFiles(ExplainOptions& options, const std::optional<spectra::SpectrumSelector>& selector);

// The options of the request that explain and summary both take, with the
// defaults in their help.
void AddToleranceOption(CLI::App& command, ExplainOptions& options);
void AddMinIntensityOption(CLI::App& command, ExplainOptions& options);

// One spectrum on its way through the workers, or the message of one that
// did not read, which keeps its place among the others.
struct ToExplain {
  spectra::Spectrum spectrum;
  QString file;     // as the labels and messages name it
  QString skipped;  // the reader's message, for a spectrum that did not read
};

// What a worker made of it: table rows (UTF-8, one LF each) or a JSON
// entry, or the reason it was skipped.
struct Explained {
  QByteArray rows;
  std::optional<QJsonObject> json;
  QString skipped;
};

// The skipped message of a spectrum that could not be explained.
QString SkippedSpectrum(const ToExplain& item, const QString& reason);

// Given only the spectra that read: one that did not passes on skipped.
using ExplainWorkFunction = std::function<Explained(ToExplain)>;

struct ExplainedFiles {
  std::optional<CommandOutcome> refusal;  // one file alone that did not read, or none of several
  QStringList skipped;  // in file order, files that did not read among them
  QJsonArray json;
  int matched = 0;      // spectra the selector let through
};

// Reads the files one after another (standard input for none), each
// spectrum worked on `jobs` threads and its rows added to the output in file
// order. A file that does not read is refused when it is the only one;
// among several it is named in its place and the others are read.
ExplainedFiles ExplainFiles(const std::vector<std::string>& files, const ExplainWorkFunction& work, int jobs,
                            const std::optional<spectra::SpectrumSelector>& selector, CommandOutcome& outcome);

}  // namespace velmora::cli
