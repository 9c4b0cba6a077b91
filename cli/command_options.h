#pragma once

// The pieces that several subcommands share: how an argument becomes the text
// of a window's box, the ion mode option, and the hook-up of a subcommand.

#include "command_outcome.h"

#include <CLI/CLI.hpp>

#include <QString>

#include <cstdio>
#include <functional>
#include <string>

namespace velmora::cli {

// Where a long run reports how far it has come; null when standard error is
// not a terminal, so that scripts and logs see no progress lines.
struct RunContext {
  std::FILE* progress = nullptr;
};

using CommandRun = std::function<CommandOutcome(const RunContext&)>;

// A subcommand as the parser knows it, with the run it makes of its options
// once they have been parsed.
struct Subcommand {
  CLI::App* app = nullptr;
  CommandRun run;
};

// An argument as the text of a box: decoded from the locale's encoding, used
// exactly as given, blanks and all.
QString ArgumentText(const std::string& argument);
// An argument that names a file.
QString ArgumentPath(const std::string& argument);

// --mode positive|negative, required. Gives the option so callers can read it.
CLI::Option* AddModeOption(CLI::App& command, std::string& mode);
inline bool IsPositiveMode(const std::string& mode) { return mode == "positive"; }

}  // namespace velmora::cli
