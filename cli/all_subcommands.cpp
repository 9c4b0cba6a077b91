// Every subcommand of velmora-cli, those that read spectrum files among
// them: the part of the program that the spectrum libraries are linked to.

#include "command_line.h"
#include "subcommands.h"

namespace velmora::cli {

CommandLine MakeCommandLine() {
  return MakeCommandLineOf({AddFixedCommand, AddSearchCommand, AddSpectrumCommand, AddAnnotateCommand,
                            AddCombosCommand, AddFormulaCommand, AddSpectraCommand, AddExplainCommand, AddIonsCommand,
                            AddFeaturesCommand, AddSummaryCommand});
}

int RunCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  CommandLine commandLine = MakeCommandLine();
  return RunCommandLine(commandLine, argc, argv, out, err);
}

}  // namespace velmora::cli
