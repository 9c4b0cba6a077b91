// velmora-cli spectrum: Paste MS of the table-driven window on a spectrum
// text from a file or from standard input.

#include "subcommands.h"
#include "table_steps.h"

#include "text_reading.h"

#include <memory>
#include <optional>

namespace velmora::cli {
namespace {

CommandOutcome RunSpectrum(const SpectrumSource& source) {
  // One spectrum: a second one stops the reading, and the file wants --spectrum.
  int count = 0;
  std::optional<Expected<PastedSpectrum>> first;
  const Expected<void> pasted = PasteSpectra(source, [&](Expected<PastedSpectrum> one) {
    if (++count == 1) first.emplace(std::move(one));
    return count == 1;
  });
  if (!pasted) return Refusal(pasted.message());
  const QString name = TextSourceName(ArgumentPath(source.file.value_or(kStandardInputArgument)));
  if (count > 1) return Refusal(QStringLiteral("%1: holds several spectra; --spectrum INDEX|TITLE picks one").arg(name));
  if (!first) return Refusal(QStringLiteral("%1: holds no spectrum").arg(name));
  if (!*first) return Refusal(first->message());
  CommandOutcome outcome;
  outcome.AddOutputLine((*first)->reading.massListText);
  outcome.AddOutputLine(SelectedParentText((*first)->reading));
  return outcome;
}

}  // namespace

Subcommand AddSpectrumCommand(CLI::App& parent) {
  auto source = std::make_shared<SpectrumSource>();
  CLI::App* command = parent.add_subcommand(
      "spectrum",
      "Paste MS of the table-driven window on one spectrum: the observed masses and the parent ion it takes from it "
      "(to list the spectra of files and their peaks, see spectra).");
  AddSpectrumFileOption(*command, *source);
  AddSpectrumChoiceOption(*command, *source, "Without it the file must hold one spectrum.");
  AddSpectrumOptions(*command, *source);
  command->footer(
      "Prints two lines: the observed masses that Paste MS puts into the Adduct Ions box, then the parent ion "
      "entry that it selects in the parent ion box (an empty line when none is selected).\n\nExample:\n"
      "  velmora-cli spectrum spectrum.txt --mri 5\n\n" +
      ExitStatusHelp());
  return {command, [source](const RunContext&) { return RunSpectrum(*source); }};
}

}  // namespace velmora::cli
