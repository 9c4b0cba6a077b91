#pragma once

// velmora-cli: the calculators of the windows for scripts and batch work.
// Parses the command line, runs the chosen subcommand and prints its outcome.

#include "command_options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace velmora::cli {

// The parser with its subcommands and their options, and the run each
// subcommand makes of them.
struct CommandLine {
  std::unique_ptr<CLI::App> app;
  std::vector<Subcommand> subcommands;
};
using SubcommandAdder = Subcommand (*)(CLI::App& parent);
CommandLine MakeCommandLineOf(std::initializer_list<SubcommandAdder> adders);

// Every subcommand, in the order of the help.
CommandLine MakeCommandLine();

// Only the calculators of whole masses (fixed, search, combos), which read
// no spectrum file: the program that runs them links no spectrum library,
// so that it starts in a few milliseconds.
CommandLine MakeTableCommandLine();
// Whether the arguments (after the program name) begin with one of those, or
// ask for the version alone; they then run exactly as with every subcommand.
bool IsTableCommandLine(const std::vector<std::string>& arguments);

// Parses the arguments after the program name as velmora-cli does; throws
// CLI::ParseError (and CLI::Success for --help).
void ParseCommandLine(CommandLine& commandLine, const std::vector<std::string>& arguments);

// "velmora-cli: <subcommand>: ", which begins every error message.
std::string ErrorPrefix(const std::string& subcommand);

// Gives the exit status: 0 for a completed run (and for --help), 2 for a
// usage error or a refused input.
int RunCommandLine(CommandLine& commandLine, int argc, const char* const* argv, std::FILE* out, std::FILE* err);
// The same with every subcommand.
int RunCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace velmora::cli
