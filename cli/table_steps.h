#pragma once

// The two steps of the table-driven window, Paste MS and Go, over texts
// instead of controls, for the search, spectrum and annotate subcommands.

#include "command_options.h"
#include "expected.h"
#include "paste_text_reader.h"
#include "species_table.h"

#include "initial_texts.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velmora::cli {

// Where the spectrum text comes from, and the two thresholds of Paste MS.
struct SpectrumSource {
  std::optional<std::string> file;  // standard input without one
  std::optional<std::string> which;  // --spectrum INDEX|TITLE of a file of several spectra
  std::string mriText = kInitialMriText;
  std::string mriiText = kInitialMriiText;
};

// Go's inputs other than the parent ion and the observed masses.
struct GoSettings {
  std::string mode;
  std::optional<std::string> tablePath;  // the mode's table in the program folder without one
  std::string maxMText = kInitialMaxMText;
  std::optional<std::string> chargeText;  // "1" or "-1" by mode without one
  std::string maxTypeText = kInitialMaxTypeText;
  std::optional<std::string> resultPath;
  // The most fits a run may find; a run that finds more is refused before it
  // writes anything. Unlimited without one, as in the window.
  std::optional<std::int64_t> maxResults;
  // Progress on standard error even when it is not a terminal.
  bool progress = false;
  // The listed lines go to standard output as they are found, once every
  // input is checked (not when the result file is standard output).
  bool streamOutput = false;
  // The most threads that walk the counts of a long listing (--jobs); the
  // machine's rule without one.
  std::optional<int> jobs;
};

// The observed-mass text that a masses file stands for (ObservedTextFromFile);
// the failure names the file and what is wrong.
Expected<QString> ReadMassesFile(const QString& path);

// The spectrum text from the file or from standard input, decoded with the
// locale's encoding as the table files are.
Expected<QString> ReadSpectrumSource(const SpectrumSource& source);

// Paste MS on that text: its two messages, then the reader. A reader failure
// names the file, as a file dropped on the window does.
Expected<PasteTextReading> PasteSpectrum(const QString& text, const SpectrumSource& source);

// One spectrum as Paste MS reads it, with its place ("run.mgf, spectrum 2
// (\"title\")", or the source's name for a spectrum text) for labels.
struct PastedSpectrum {
  QString place;
  PasteTextReading reading;
  bool fromText = false;  // a spectrum text, read as the clipboard's
};

// Paste MS on every spectrum of the source, or on the one --spectrum picks:
// a spectrum text (and any text that is no spectrum file of another format)
// goes through the clipboard's reader exactly as before; the spectra of an
// MGF, MSP, MassBank, peak-list, mzML or mzXML file through the same rule
// from their peaks. Each reading, or the failure of one spectrum, goes to
// take, which gives false to stop. The failure is that of the whole source.
using TakePasted = std::function<bool(Expected<PastedSpectrum>)>;
Expected<void> PasteSpectra(const SpectrumSource& source, const TakePasted& take);

// Go: loads the table, searches the observed masses and gives the output
// lines, the status text and the result file to put in place.
CommandOutcome Go(const GoSettings& settings, const QString& parentIonText, const QString& adductIonText,
                  const RunContext& context);
// The same, its lines and status added to outcome (one spectrum of several);
// a refusal is given back, and the lines listed before it stay.
std::optional<Failure> GoInto(const GoSettings& settings, const QString& parentIonText, const QString& adductIonText,
                              const RunContext& context, CommandOutcome& outcome);

// What search and annotate print, for their help.
std::string SearchOutputHelp();

// The options of GoSettings on a subcommand, all but the mode, which each
// subcommand puts where its help reads best.
// chargeExample: how the subcommand's own arguments list a charge-2 fit, for
// the help of --charge (search takes --masses, annotate a spectrum).
void AddGoOptions(CLI::App& command, GoSettings& settings, const std::string& chargeExample);
// --jobs of search, with its default in words; the count is checked, and
// put into settings, by SearchJobs.
void AddSearchJobsOption(CLI::App& command, std::string& jobs);
Expected<void> SearchJobs(const std::string& jobs, GoSettings& settings);
// The file of SpectrumSource, positional, and its two thresholds; and
// --spectrum, which picks one spectrum of a file that holds several.
void AddSpectrumFileOption(CLI::App& command, SpectrumSource& source);
void AddSpectrumChoiceOption(CLI::App& command, SpectrumSource& source, const std::string& withoutIt);
void AddSpectrumOptions(CLI::App& command, SpectrumSource& source);

}  // namespace velmora::cli
