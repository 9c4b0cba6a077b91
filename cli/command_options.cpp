#include "command_options.h"

#include "file_name.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace velmora::cli {
namespace {

bool TakesValue(const CLI::Option& option) { return option.get_items_expected_max() > 0; }

// "-" alone names standard input, and "-5" or "-.5" is a number.
bool LooksLikeAnOption(std::string_view argument) {
  if (argument.size() < 2 || argument.front() != '-') return false;
  const char second = argument[1];
  return !(std::isdigit(static_cast<unsigned char>(second)) || second == '.');
}

std::string OptionName(std::string_view argument) { return std::string(argument.substr(0, argument.find('='))); }

// The option that an argument names, with its "=value" part left off, or
// null when it names none of the subcommand (nor of the program, such as
// --help).
const CLI::Option* NamedOption(const CLI::App& app, const CLI::App& command, std::string_view argument) {
  if (!LooksLikeAnOption(argument)) return nullptr;
  const std::string name = OptionName(argument);
  if (const CLI::Option* option = command.get_option_no_throw(name)) return option;
  return app.get_option_no_throw(name);
}

std::vector<const CLI::App*> AllSubcommands(const CLI::App& app) {
  return app.get_subcommands([](const CLI::App*) { return true; });
}

const CLI::App* NamedSubcommand(const CLI::App& app, const std::string& argument) {
  for (const CLI::App* command : AllSubcommands(app)) {
    if (command->check_name(argument)) return command;
  }
  return nullptr;
}

std::string SubcommandList(const CLI::App& app) {
  std::string list;
  for (const CLI::App* command : AllSubcommands(app)) list += (list.empty() ? "" : ", ") + command->get_name();
  return list;
}

}  // namespace

std::vector<std::string> ParserArguments(const CLI::App& app, const std::vector<std::string>& arguments) {
  std::vector<std::string> parsed;
  const CLI::App* command = &app;
  std::vector<const CLI::Option*> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") {
      parsed.insert(parsed.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
      break;
    }
    if (command == &app && !LooksLikeAnOption(argument)) {
      command = NamedSubcommand(app, argument);
      if (!command) throw UsageError("unknown subcommand " + argument + "; the subcommands are " + SubcommandList(app));
      parsed.push_back(argument);
      continue;
    }
    if (!LooksLikeAnOption(argument)) {
      parsed.push_back(argument);
      continue;
    }
    const CLI::Option* option = NamedOption(app, *command, argument);
    if (!option) throw UsageError("unknown option " + OptionName(argument));
    // An option of one text given twice would leave one of them unread; an
    // option that gathers several texts may come again.
    if (option->get_items_expected_max() <= 1 && std::find(given.begin(), given.end(), option) != given.end()) {
      throw UsageError(option->get_name() + " is given more than once; give each option once");
    }
    given.push_back(option);
    if (!TakesValue(*option)) {
      parsed.push_back(argument);
      continue;
    }
    const std::size_t equals = argument.find('=');
    if (equals != std::string::npos) {
      parsed.push_back(argument.substr(0, equals));
      parsed.push_back(argument.substr(equals + 1));  // the empty text too
      continue;
    }
    const std::string emptyForm =
        "; an empty text is written " + option->get_name() + "= or " + option->get_name() + " \"\"";
    if (i + 1 == arguments.size()) throw UsageError(option->get_name() + " needs a value" + emptyForm);
    const std::string& value = arguments[i + 1];
    if (NamedOption(app, *command, value)) {
      throw UsageError(option->get_name() + " needs a value, but the next argument is the option " + value +
                       emptyForm);
    }
    parsed.push_back(argument);
    parsed.push_back(value);
    ++i;
  }
  return parsed;
}

std::string ChosenSubcommand(const CLI::App& app, const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--" || !LooksLikeAnOption(argument)) {
      const CLI::App* command = NamedSubcommand(app, argument);
      return command ? command->get_name() : std::string();
    }
  }
  return {};
}

void RefuseEmptyFileNames(CLI::App& app) {
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    for (CLI::Option* option : command->get_options()) {
      if (option->get_type_name() != kFileTypeName) continue;
      const bool written = IsResultFileOption(option->get_name());
      option->transform(CLI::Validator(
          [written](std::string& path) -> std::string {
            if (path.empty()) return "an empty text names no file";
            const QByteArray bytes = QByteArray::fromStdString(path);
            if (written || IsTextFileName(bytes)) return "";
            // An input whose name is not text is looked up now, by its
            // bytes, and read by the name of its descriptor; a result file
            // keeps its bytes up to the system calls (ArgumentFileName).
            const Expected<QString> opened = InputPath(bytes);
            if (!opened) return opened.message().toLocal8Bit().toStdString();
            path = QFile::encodeName(*opened).toStdString();
            return "";
          },
          "", "a file name"));
    }
  }
}

QString ArgumentText(const std::string& argument) {
  return QString::fromLocal8Bit(argument.data(), static_cast<qsizetype>(argument.size()));
}

QString ArgumentPath(const std::string& argument) { return QFile::decodeName(argument.c_str()); }

QString ArgumentFileShown(const std::string& argument) { return ShownFileName(ArgumentPath(argument)); }

FileName ArgumentFileName(const std::string& argument) { return FileName::FromBytes(QByteArray::fromStdString(argument)); }

bool IsResultFileOption(const std::string& name) {
  return name == "--result" || name == "--groups" || name == "--edges" || name == "--mgf";
}

CLI::Validator OneOf(std::vector<std::string> words) {
  std::string set = "{";
  for (std::size_t i = 0; i < words.size(); ++i) set += (i == 0 ? "" : ",") + words[i];
  set += "}";
  return CLI::Validator(
      [words = std::move(words), set](std::string& text) -> std::string {
        for (const std::string& word : words) {
          if (text == word) return {};
        }
        return (text.empty() ? std::string("\"\"") : text) + " not in " + set;
      },
      std::string());
}

CLI::Option* AddModeOption(CLI::App& command, std::string& mode) {
  return command.add_option("--mode", mode, "Ion mode: positive or negative.")
      ->required()
      ->check(OneOf({"positive", "negative"}))
      ->type_name("positive|negative");
}

Failure OptionFailure(const char* option, const QString& fault) {
  return Failure{QStringLiteral("%1: %2").arg(QLatin1String(option), fault), FailureKind::kInvalidInput};
}

std::optional<int> WholeNumberOption(const std::string& argument, int lowest, int highest) {
  bool read = false;
  const int value = QLocale::c().toInt(ArgumentText(argument).trimmed(), &read);
  if (!read || value < lowest || value > highest) return std::nullopt;
  return value;
}

}  // namespace velmora::cli
