// The module of the spectrum subcommands: velmora-cli loads it for every
// command line that is not one of the table calculators.

#include "command_line.h"

extern "C" __attribute__((visibility("default"))) int velmora_cli_run(int argc, const char* const* argv, std::FILE* out,
                                                                       std::FILE* err) {
  return velmora::cli::RunCommandLine(argc, argv, out, err);
}
