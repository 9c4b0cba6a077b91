// velmora-cli search: Go of the table-driven window on typed texts.

#include "subcommands.h"
#include "table_steps.h"

#include "observed_masses.h"
#include "text_files.h"

#include <memory>
#include <optional>
#include <utility>

namespace velmora::cli {
Expected<QString> ReadMassesFile(const QString& path) {
  Expected<QString> text = ReadLocalTextFile(path);
  if (!text) return text.failure();
  return ObservedTextFromFile(*text);
}

Subcommand AddSearchCommand(CLI::App& parent) {
  struct Options {
    GoSettings settings;
    std::string parentIon;
    std::string masses;
    std::optional<std::string> massesFile;
    std::string jobs;
  };
  auto options = std::make_shared<Options>();
  options->settings.streamOutput = true;
  CLI::App* command =
      parent.add_subcommand("search", "Go of the table-driven window: explains observed masses by the species table.");
  AddModeOption(*command, options->settings.mode);
  command->add_option("--parent", options->parentIon, "The parent ion box beside [M+H]+ (positive) or [M-H]- (negative): the quasi-molecular ion.")
      ->required()
      ->type_name("TEXT");
  CLI::Option* masses =
      command
          ->add_option("--masses", options->masses,
                       "The Adduct Ions box beside [M+X]: the observed masses, separated by single blanks.")
          ->type_name("TEXT");
  CLI::Option* massesFile =
      command
          ->add_option("--masses-file", options->massesFile,
                       "The observed masses from a file, or - for standard input, for more than a command line "
                       "holds: its texts between blanks, tabs and line ends, each read as one piece of the Adduct "
                       "Ions box, in order. In place of --masses.")
          ->type_name(kFileTypeName);
  masses->excludes(massesFile);
  AddGoOptions(*command, options->settings,
               "--parent 301 --masses 324 --charge 2 lists 324 [1M+1Na+1H]+2, M of mass 300 with one Na (23) and "
               "one H (1) of charge 1 each.");
  AddSearchJobsOption(*command, options->jobs);
  command->parse_complete_callback([masses, massesFile, options] {
    if (masses->count() == 0 && massesFile->count() == 0) throw CLI::RequiredError("--masses or --masses-file");
    if (options->massesFile && NamesStandardInput(*options->massesFile) && options->settings.tablePath &&
        NamesStandardInput(*options->settings.tablePath)) {
      throw CLI::ValidationError("--masses-file", "standard input can feed only one of --table and --masses-file");
    }
  });
  command->footer(SearchOutputHelp() +
                  " The listed lines reach standard output as they are found, once every input (the table, the "
                  "masses, the boxes, the result file's place) has been checked, so an input error still prints "
                  "nothing. A failure after that (the result file cannot be written, as on a full disk; more fits "
                  "than --max-results; standard output closed or full) stops the search after the lines written so "
                  "far, says so on standard error and exits with status 2; the result file keeps its earlier "
                  "contents. With --result - the fits are held until the run succeeds."
                  "\n\nExamples:\n  velmora-cli search --mode positive --parent 301 --masses \"323 339\"\n"
                  "  velmora-cli search --mode positive --parent 301 --masses-file peaks.txt\n\n" +
                  ExitStatusHelp());
  return {command, [options](const RunContext& context) {
            if (const Expected<void> jobs = SearchJobs(options->jobs, options->settings); !jobs)
              return Refusal(jobs.message());
            QString massesText = ArgumentText(options->masses);
            if (options->massesFile) {
              Expected<QString> read = ReadMassesFile(ArgumentPath(*options->massesFile));
              if (!read) return Refusal(read.message());
              massesText = std::move(read).value();
            }
            return Go(options->settings, ArgumentText(options->parentIon), massesText, context);
          }};
}

}  // namespace velmora::cli
