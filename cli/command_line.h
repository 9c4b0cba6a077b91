#pragma once

// velmora-cli: the calculators of the windows for scripts and batch work.
// Parses the command line, runs the chosen subcommand and prints its outcome.

#include <cstdio>

namespace velmora::cli {

// Gives the exit status: 0 for a completed run (and for --help), 2 for a
// usage error or a refused input.
int RunCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace velmora::cli
