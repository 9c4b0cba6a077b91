// velmora-cli annotate: Paste MS followed by Go, one spectrum file in, its
// annotations out.

#include "subcommands.h"
#include "table_steps.h"

#include "text_reading.h"

#include <memory>
#include <optional>

namespace velmora::cli {
namespace {

struct AnnotateOptions {
  SpectrumSource source;
  std::optional<std::string> parentIon;
  GoSettings settings;
};

CommandOutcome RunAnnotate(const AnnotateOptions& options, const RunContext& context) {
  if (!options.source.file || NamesStandardInput(*options.source.file)) {
    if (options.settings.tablePath && NamesStandardInput(*options.settings.tablePath)) {
      return Refusal(QStringLiteral("Standard input can give the spectrum or the table, not both."));
    }
  }
  // As Go reads cbParentMS: the entry that the paste selected, unless the
  // user typed another.
  const auto parentOf = [&](const PasteTextReading& reading) {
    return options.parentIon ? ArgumentText(*options.parentIon) : SelectedParentText(reading);
  };
  // A spectrum text, or the one spectrum --spectrum picks: Go on it, as the
  // window does after Paste MS.
  std::optional<CommandOutcome> single;
  // Every spectrum of a file: one block each, under a line naming it.
  CommandOutcome blocks;
  QStringList problems;
  int annotated = 0;
  std::optional<QString> refusal;
  const Expected<void> pasted = PasteSpectra(options.source, [&](Expected<PastedSpectrum> one) {
    if (one && (one->fromText || options.source.which)) {
      single = Go(options.settings, parentOf(one->reading), one->reading.massListText, context);
      return false;
    }
    if (options.settings.resultPath) {
      refusal = QStringLiteral("--result takes the fits of one spectrum; --spectrum INDEX|TITLE picks one of the "
                               "file's");
      return false;
    }
    if (!one) {
      problems.append(one.message());
      return true;
    }
    blocks.AddOutputLine(QStringLiteral("# ") + one->place);
    if (const auto refused = GoInto(options.settings, parentOf(one->reading), one->reading.massListText, context, blocks)) {
      problems.append(QStringLiteral("%1: %2").arg(one->place, refused->message));
      return true;
    }
    ++annotated;
    blocks.messageLines.last() = QStringLiteral("%1:%2").arg(one->place, blocks.messageLines.last());
    return true;
  });
  if (!pasted) return Refusal(pasted.message());
  if (refusal) return Refusal(*refusal);
  if (single) return std::move(*single);
  if (annotated == 0) {
    if (problems.isEmpty()) return Refusal(QStringLiteral("%1: holds no spectrum").arg(TextSourceName(ArgumentPath(options.source.file.value_or(kStandardInputArgument)))));
    CommandOutcome none = Refusal(problems.takeFirst());
    none.messageLines.append(problems);
    none.messageLines.append(QStringLiteral("no spectrum could be annotated"));
    return none;
  }
  if (!problems.isEmpty()) {
    blocks.exitStatus = kExitPartial;
    blocks.messageLines.append(problems);
    blocks.messageLines.append(QStringLiteral("%1 of %2 spectra annotated").arg(annotated).arg(annotated + problems.size()));
  }
  return blocks;
}

}  // namespace

Subcommand AddAnnotateCommand(CLI::App& parent) {
  auto options = std::make_shared<AnnotateOptions>();
  CLI::App* command = parent.add_subcommand(
      "annotate", "Paste MS followed by Go: one spectrum file in, its annotations out.");
  AddSpectrumFileOption(*command, options->source);
  AddModeOption(*command, options->settings.mode);
  command->add_option("--parent", options->parentIon,
                      "The parent ion box: the quasi-molecular ion; by default the entry that Paste MS selects there "
                      "(the base peak).")
      ->type_name("TEXT");
  AddSpectrumChoiceOption(*command, options->source,
                          "Without it every spectrum of the file is annotated, each block under a line "
                          "# FILE, spectrum N (\"TITLE\") that names it; --result then needs --spectrum.");
  AddSpectrumOptions(*command, options->source);
  AddGoOptions(*command, options->settings,
               "--parent 301 --charge 2 on a spectrum with a peak at 324 lists 324 [1M+1Na+1H]+2, M of mass 300 "
               "with one Na (23) and one H (1) of charge 1 each.");
  command->footer("Searches the observed masses of the spectrum with the selected parent ion, or with --parent. " +
                  SearchOutputHelp() +
                  "\n\nExample:\n  velmora-cli annotate spectrum.txt --mode positive --result fits.txt\n\n" +
                  ExitStatusHelp());
  return {command, [options](const RunContext& context) { return RunAnnotate(*options, context); }};
}

}  // namespace velmora::cli
