#include "command_line.h"

#include "standard_streams.h"
#include "subcommands.h"
#include "velmora_version.h"

#include <algorithm>
#include <sstream>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define VELMORA_ISATTY _isatty
#define VELMORA_FILENO _fileno
#else
#include <unistd.h>
#define VELMORA_ISATTY isatty
#define VELMORA_FILENO fileno
#endif

namespace velmora::cli {
namespace {

void Print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

std::string ProgramFolderHelp() {
  return "Program folder: the default tables positive.txt and negative.txt are read from the program folder. That "
         "is the folder of velmora-cli when it holds one of them and may be written (a build tree, an unpacked "
         "copy); otherwise it is the user's data folder, $XDG_DATA_HOME/velmora (~/.local/share/velmora), which "
         "is made on first use and given copies of the installed sample tables, never over a table already "
         "there. velmora-cli writes a file only where --result names one.";
}

std::string ExitStatusHelp() {
  return "Exit status: 0 for a completed run, with or without results; 2 for a usage error and for every "
         "input that the window answers with a message box. Then the message goes to standard error as "
         "\"velmora-cli: SUBCOMMAND: MESSAGE\", standard output stays empty and no result file is created or "
         "changed.";
}

CommandLine MakeCommandLineOf(std::initializer_list<SubcommandAdder> adders) {
  CommandLine commandLine;
  commandLine.app = std::make_unique<CLI::App>(
      "The calculators of the Velmora windows, for scripts and batch work. Texts are given as they would be typed "
      "into the window's boxes.",
      "velmora-cli");
  CLI::App& app = *commandLine.app;
  app.require_subcommand(1, 1);
  app.set_version_flag("--version", std::string("velmora-cli ") + kVelmoraVersion, "Print the version and stop.");
  app.footer(ProgramFolderHelp() + "\n\n" + ExitStatusHelp());
  for (const SubcommandAdder add : adders) commandLine.subcommands.push_back(add(app));
  RefuseEmptyFileNames(app);
  return commandLine;
}

void ParseCommandLine(CommandLine& commandLine, const std::vector<std::string>& arguments) {
  std::vector<std::string> parsed = ParserArguments(*commandLine.app, arguments);
  std::reverse(parsed.begin(), parsed.end());  // CLI11 takes them from the back
  commandLine.app->parse(parsed);
}

namespace {

// What CLI11 says in its own words, in ours.
std::string UsageWhat(const CLI::ParseError& error, const std::string& subcommand, const CLI::App& app) {
  std::string what = error.what();
  if (subcommand.empty() && error.get_name() == "RequiredError") {
    std::string names;
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
      names += (names.empty() ? "" : ", ") + command->get_name();
    }
    return "a subcommand is needed: " + names;
  }
  for (const char* extras : {"The following argument was not expected: ", "The following arguments were not expected: "}) {
    if (what.starts_with(extras)) return "unexpected argument " + what.substr(std::string(extras).size());
  }
  return what;
}

}  // namespace

std::string ErrorPrefix(const std::string& subcommand) {
  return "velmora-cli: " + (subcommand.empty() ? std::string() : subcommand + ": ");
}

CommandLine MakeTableCommandLine() { return MakeCommandLineOf({AddFixedCommand, AddSearchCommand, AddCombosCommand}); }

bool IsTableCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  // The subcommand first: an option before it (--help) asks the whole program.
  const std::string& first = arguments[0];
  return (arguments.size() == 1 && first == "--version") || first == "fixed" || first == "search" || first == "combos";
}

int RunCommandLine(CommandLine& commandLine, int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  CLI::App& app = *commandLine.app;
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  const std::string subcommand = ChosenSubcommand(app, arguments);
  try {
    ParseCommandLine(commandLine, arguments);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) {  // --help, --version
      std::ostringstream help;
      std::ostringstream complaint;
      app.exit(error, help, complaint);
      if (const Expected<void> written = WriteStandardOutput(out, QByteArray::fromStdString(help.str())); !written) {
        Print(err, ErrorPrefix(subcommand) + written.message().toStdString() + "\n");
        return kExitRefused;
      }
      Print(err, complaint.str());
      return kExitCompleted;
    }
    Print(err, ErrorPrefix(subcommand) + UsageWhat(error, subcommand, app) + "\nRun 'velmora-cli " +
                   (subcommand.empty() ? "" : subcommand + " ") + "--help' for the options.\n");
    return kExitRefused;
  }

  RunContext context;
  if (VELMORA_ISATTY(VELMORA_FILENO(err))) context.progress = err;
  context.error = err;
  context.output = out;
  for (const Subcommand& command : commandLine.subcommands) {
    if (command.app->parsed()) {
      const std::string prefix = ErrorPrefix(command.app->get_name());
      const int status = DeliverOutcome(command.run(context), out, err, prefix);
      // Output the stream still holds, and a write that failed on the way.
      if (const Expected<void> finished = FinishStandardOutput(out); !finished && status != kExitRefused) {
        Print(err, prefix + finished.message().toStdString() + "\n");
        return kExitRefused;
      }
      return status;
    }
  }
  return kExitRefused;  // require_subcommand makes this unreachable
}

}  // namespace velmora::cli
