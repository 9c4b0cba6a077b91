#pragma once

// Each subcommand adds itself, with its options and its help, to the
// command line, and gives the run that it makes of the parsed options.

#include "command_options.h"

namespace velmora::cli {

Subcommand AddFixedCommand(CLI::App& parent);
Subcommand AddSearchCommand(CLI::App& parent);
Subcommand AddSpectrumCommand(CLI::App& parent);
Subcommand AddAnnotateCommand(CLI::App& parent);
Subcommand AddCombosCommand(CLI::App& parent);
Subcommand AddFormulaCommand(CLI::App& parent);
Subcommand AddSpectraCommand(CLI::App& parent);
Subcommand AddExplainCommand(CLI::App& parent);
Subcommand AddIonsCommand(CLI::App& parent);
Subcommand AddFeaturesCommand(CLI::App& parent);
Subcommand AddSummaryCommand(CLI::App& parent);

// The closing words of every subcommand's help.
std::string ExitStatusHelp();
// Where the default tables are read from, for the program's help.
std::string ProgramFolderHelp();

}  // namespace velmora::cli
