// velmora-cli search: Go of the table-driven window on typed texts.

#include "subcommands.h"
#include "table_steps.h"

#include <memory>

namespace velmora::cli {

Subcommand AddSearchCommand(CLI::App& parent) {
  struct Options {
    GoSettings settings;
    std::string parentIon;
    std::string masses;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command =
      parent.add_subcommand("search", "Go of the table-driven window: explains observed masses by the species table.");
  AddModeOption(*command, options->settings.mode);
  command->add_option("--parent", options->parentIon, "The quasi-molecular ion (the box cbParentMS).")
      ->required()
      ->type_name("TEXT");
  command->add_option("--masses", options->masses,
                      "The observed masses, separated by single blanks (the box txtAdductIon).")
      ->required()
      ->type_name("TEXT");
  AddGoOptions(*command, options->settings);
  command->footer(SearchOutputHelp() + "\n\n" + ExitStatusHelp());
  return {command, [options](const RunContext& context) {
            return Go(options->settings, ArgumentText(options->parentIon), ArgumentText(options->masses), context);
          }};
}

}  // namespace velmora::cli
