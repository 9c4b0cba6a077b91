#pragma once

// The pieces that several subcommands share: how an argument becomes the text
// of a window's box, the ion mode option, and the hook-up of a subcommand.

#include "command_outcome.h"
#include "file_name.h"

#include <CLI/CLI.hpp>

#include <QString>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::cli {

// Where a long run reports how far it has come; null when standard error is
// not a terminal, so that scripts and logs see no progress lines.
struct RunContext {
  std::FILE* progress = nullptr;
  // Standard error, for progress that was asked for (--progress) though it
  // is not a terminal.
  std::FILE* error = nullptr;
  // Standard output, for a run that streams its lines once its inputs are
  // checked.
  std::FILE* output = nullptr;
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
// An argument that names a file read: the name to open (an input whose
// name is not text was opened by its bytes while the options were read,
// and is named by its descriptor; file_name.h).
QString ArgumentPath(const std::string& argument);
// The same as messages and outputs show it.
QString ArgumentFileShown(const std::string& argument);
// An argument that names a result file, bytes as given.
FileName ArgumentFileName(const std::string& argument);
// The options of type FILE that name files written, not read (a new
// option that writes a file belongs in this list).
bool IsResultFileOption(const std::string& name);

// A check that the value is one of the words, whose refusal shows the value
// as given, quoted when it is empty: "--mode: \"\" not in {positive,negative}".
CLI::Validator OneOf(std::vector<std::string> words);

// A usage error found before CLI11 parses: an unknown subcommand or option,
// an option given twice, an option without its value.
class UsageError : public CLI::ParseError {
 public:
  explicit UsageError(std::string message)
      : CLI::ParseError("UsageError", std::move(message), CLI::ExitCodes::ArgumentMismatch) {}
};

// The arguments after the program name as the parser is to read them, so
// that an option given an empty text gets the empty text, as an empty box:
// CLI11 reads "--charge=" as "--charge" wanting the next argument (which
// would take the next option as the charge, or miss a value at the end of
// the line), so it becomes "--charge" followed by the empty text. Throws
// UsageError for an unknown subcommand or option, an option given twice, and
// an option that wants a value but is last or followed by another option of
// its subcommand (instead of taking that option as its text). A "-" followed
// by a digit is a negative number, not an option. Everything after "--" is
// left as it is.
std::vector<std::string> ParserArguments(const CLI::App& app, const std::vector<std::string>& arguments);

// The name of the subcommand that the arguments choose, or an empty text.
std::string ChosenSubcommand(const CLI::App& app, const std::vector<std::string>& arguments);

// "-" names standard input wherever a file is read (the text readers of
// core take it so).
inline constexpr const char* kStandardInputArgument = "-";
inline bool NamesStandardInput(const std::string& file) { return file == kStandardInputArgument; }

// Every option whose value names a file (type FILE) refuses an empty text,
// which names no file, instead of reading or replacing a file of no name.
// An input whose name is not text is opened as the options are read (a
// failure to open it is the option's refusal) and the value becomes the
// name of its descriptor.
void RefuseEmptyFileNames(CLI::App& app);

// The type name of options whose value names a file.
inline constexpr const char* kFileTypeName = "FILE";

// --mode positive|negative, required. Gives the option so callers can read it.
// A fault of one option, said with the option's name in front.
Failure OptionFailure(const char* option, const QString& fault);

// A whole number of an option from lowest to highest, read in the C locale;
// none when the text is no such number.
std::optional<int> WholeNumberOption(const std::string& argument, int lowest, int highest);

CLI::Option* AddModeOption(CLI::App& command, std::string& mode);
inline bool IsPositiveMode(const std::string& mode) { return mode == "positive"; }

}  // namespace velmora::cli
