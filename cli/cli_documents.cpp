#include "cli_documents.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

namespace velmora::cli {
namespace {

std::vector<const CLI::App*> Subcommands(const CLI::App& app) {
  return app.get_subcommands([](const CLI::App*) { return true; });
}

std::vector<const CLI::Option*> Options(const CLI::App& command) { return command.get_options(); }

bool TakesValue(const CLI::Option& option) { return option.get_items_expected_max() > 0; }

// Every name an option answers to: -h, --help.
std::vector<std::string> OptionNames(const CLI::Option& option) {
  std::vector<std::string> names;
  for (const std::string& name : option.get_snames()) names.push_back("-" + name);
  for (const std::string& name : option.get_lnames()) names.push_back("--" + name);
  return names;
}

std::vector<std::string> Paragraphs(const std::string& text) {
  std::vector<std::string> paragraphs;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find("\n\n", from);
    if (end == std::string::npos) end = text.size();
    std::string paragraph = text.substr(from, end - from);
    while (!paragraph.empty() && paragraph.back() == '\n') paragraph.pop_back();
    if (!paragraph.empty()) paragraphs.push_back(paragraph);
    from = end + 2;
  }
  return paragraphs;
}

// Text for troff: a backslash is written \e, and a line may not begin with
// a control character.
std::string Prose(const std::string& text) {
  std::string escaped;
  bool lineStart = true;
  for (const char c : text) {
    if (lineStart && (c == '.' || c == '\'')) escaped += "\\&";
    if (c == '\\') escaped += "\\e";
    else escaped += c;
    lineStart = c == '\n';
  }
  return escaped;
}

// What the user types: hyphens are minus signs, so that a copy of the text
// pastes into a terminal as typed.
std::string Code(const std::string& text) {
  std::string escaped;
  for (const char c : Prose(text)) {
    if (c == '-') escaped += "\\-";
    else escaped += c;
  }
  return escaped;
}

// "Exit status: 0 for ..." gives the heading "EXIT STATUS" and the text.
bool SplitHeading(const std::string& paragraph, std::string& heading, std::string& text) {
  const std::size_t colon = paragraph.find(": ");
  if (colon == std::string::npos || colon > 24) return false;
  const std::string head = paragraph.substr(0, colon);
  for (const char c : head) {
    if (!std::isalpha(static_cast<unsigned char>(c)) && c != ' ') return false;
  }
  heading.clear();
  for (const char c : head) heading += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  text = paragraph.substr(colon + 2);
  return true;
}

void WriteParagraph(std::ostringstream& page, const std::string& paragraph) {
  if (paragraph.starts_with("Example:\n") || paragraph.starts_with("Examples:\n")) {
    const std::size_t headingEnd = paragraph.find('\n');
    page << ".PP\n" << paragraph.substr(0, headingEnd) << "\n.PP\n.RS\n.nf\n";
    std::istringstream lines(paragraph.substr(headingEnd + 1));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t first = line.find_first_not_of(' ');
      page << Code(first == std::string::npos ? std::string() : line.substr(first)) << '\n';
    }
    page << ".fi\n.RE\n";
    return;
  }
  page << ".PP\n" << Prose(paragraph) << '\n';
}

void WriteOption(std::ostringstream& page, const CLI::Option& option) {
  page << ".TP\n";
  if (!option.nonpositional()) {
    page << "\\fI" << Code(option.get_type_name()) << "\\fR\n";
  } else {
    const std::vector<std::string> names = OptionNames(option);
    for (std::size_t i = 0; i < names.size(); ++i) page << (i ? ", " : "") << "\\fB" << Code(names[i]) << "\\fR";
    if (TakesValue(option)) page << " \\fI" << Code(option.get_type_name()) << "\\fR";
    page << '\n';
  }
  std::string text = option.get_description();
  if (!option.get_default_str().empty()) text += " By default " + option.get_default_str() + ".";
  if (option.get_required()) text += " Required.";
  page << Prose(text) << '\n';
}

std::string Synopsis(const CLI::App& command) {
  std::string synopsis = "\\fBvelmora\\-cli " + Code(command.get_name()) + "\\fR";
  for (const CLI::Option* option : Options(command)) {
    if (option->nonpositional()) continue;
    synopsis += " [\\fI" + Code(option->get_type_name()) + "\\fR]";
  }
  return synopsis + " [\\fIoptions\\fR]";
}

}  // namespace

std::string ManPage(const CLI::App& app, const std::string& version, const std::string& date) {
  std::ostringstream page;
  page << ".TH VELMORA\\-CLI 1 \"" << date << "\" \"Velmora " << version << "\" \"User Commands\"\n";
  page << ".SH NAME\nvelmora\\-cli \\- the calculators of the Velmora windows, for scripts and batch work\n";
  page << ".SH SYNOPSIS\n";
  for (const CLI::App* command : Subcommands(app)) page << Synopsis(*command) << "\n.br\n";
  page << "\\fBvelmora\\-cli \\-\\-version\\fR\n";

  std::vector<std::pair<std::string, std::string>> sections;
  const std::vector<std::string> shared = Paragraphs(app.get_footer());
  page << ".SH DESCRIPTION\n" << Prose(app.get_description()) << '\n';
  for (const std::string& paragraph : shared) {
    std::string heading;
    std::string text;
    if (SplitHeading(paragraph, heading, text)) sections.emplace_back(heading, text);
    else WriteParagraph(page, paragraph);
  }

  page << ".SH OPTIONS\n";
  for (const CLI::Option* option : Options(app)) WriteOption(page, *option);

  page << ".SH SUBCOMMANDS\n";
  for (const CLI::App* command : Subcommands(app)) {
    page << ".SS \"" << Code(command->get_name()) << "\"\n";
    page << Synopsis(*command) << "\n.PP\n" << Prose(command->get_description()) << '\n';
    for (const CLI::Option* option : Options(*command)) WriteOption(page, *option);
    for (const std::string& paragraph : Paragraphs(command->get_footer())) {
      // What every subcommand says stands once, in its own section.
      if (std::find(shared.begin(), shared.end(), paragraph) == shared.end()) WriteParagraph(page, paragraph);
    }
  }

  for (const auto& [heading, text] : sections) page << ".SH " << heading << '\n' << Prose(text) << '\n';
  page << ".SH SEE ALSO\n\\fBvelmora\\fR(1)\n";
  return page.str();
}

std::string BashCompletion(const CLI::App& app) {
  std::ostringstream script;
  std::string subcommandWords;
  for (const CLI::App* command : Subcommands(app)) subcommandWords += (subcommandWords.empty() ? "" : " ") + command->get_name();
  std::string topWords = subcommandWords;
  for (const CLI::Option* option : Options(app)) {
    for (const std::string& name : OptionNames(*option)) topWords += " " + name;
  }

  script << "# bash completion for velmora-cli; written from its parser.\n"
            "_velmora_cli() {\n"
            "  local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
            "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
            "  local subcommand= i\n"
            "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
            "    case ${COMP_WORDS[i]} in\n"
            "      " << [&] {
              std::string alternatives;
              for (const CLI::App* command : Subcommands(app)) {
                alternatives += (alternatives.empty() ? "" : "|") + command->get_name();
              }
              return alternatives;
            }() << ")\n"
            "        subcommand=${COMP_WORDS[i]}\n"
            "        break\n"
            "        ;;\n"
            "    esac\n"
            "  done\n"
            "  if [[ -z $subcommand ]]; then\n"
            "    COMPREPLY=($(compgen -W \"" << topWords << "\" -- \"$cur\"))\n"
            "    return\n"
            "  fi\n"
            "  local words= files=\n"
            "  case $subcommand in\n";
  for (const CLI::App* command : Subcommands(app)) {
    std::string words;
    bool positionalFile = false;
    std::ostringstream values;
    for (const CLI::Option* option : Options(*command)) {
      if (!option->nonpositional()) {
        positionalFile = true;
        continue;
      }
      for (const std::string& name : OptionNames(*option)) words += (words.empty() ? "" : " ") + name;
      if (!TakesValue(*option)) continue;
      const std::string type = option->get_type_name();
      std::string reply;
      if (type == "FILE") {
        reply = "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\"))";
      } else if (type.find('|') != std::string::npos) {
        std::string set = type;
        for (char& c : set) {
          if (c == '|') c = ' ';
        }
        reply = "COMPREPLY=($(compgen -W \"" + set + "\" -- \"$cur\"))";
      } else {
        reply = "COMPREPLY=()";  // a text of the user's own
      }
      std::string patterns;
      for (const std::string& name : OptionNames(*option)) patterns += (patterns.empty() ? "" : "|") + name;
      values << "        " << patterns << ")\n          " << reply << "\n          return\n          ;;\n";
    }
    script << "    " << command->get_name() << ")\n"
           << "      case $prev in\n"
           << values.str() << "      esac\n"
           << "      words=\"" << words << "\"\n"
           << "      files=" << (positionalFile ? "1" : "") << "\n"
           << "      ;;\n";
  }
  script << "  esac\n"
            "  if [[ $cur == -* || -z $files ]]; then\n"
            "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
            "  else\n"
            "    compopt -o filenames 2>/dev/null\n"
            "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
            "  fi\n"
            "}\n"
            "complete -F _velmora_cli velmora-cli\n";
  return script.str();
}

namespace {

// The first sentence of a help text, for a one-line description.
std::string FirstSentence(const std::string& text) {
  const std::size_t end = text.find(". ");
  std::string sentence = end == std::string::npos ? text : text.substr(0, end);
  while (!sentence.empty() && sentence.back() == '.') sentence.pop_back();
  return sentence;
}

// A text inside an _arguments item, inside single quotes: the brackets and
// colons that the item itself uses are escaped, a quote ends and restarts
// the quoting.
std::string ZshQuotedText(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '[' || c == ']' || c == ':' || c == '\\') escaped += '\\';
    if (c == '\'') escaped += "'\\''";
    else escaped += c;
  }
  return escaped;
}

std::string ZshValueAction(const CLI::Option& option) {
  const std::string type = option.get_type_name();
  if (type == "FILE") return "_files";
  if (type.find('|') != std::string::npos) {
    std::string words = type;
    for (char& c : words) {
      if (c == '|') c = ' ';
    }
    return "(" + words + ")";
  }
  return " ";  // a text of the user's own
}

// A name:description item of _describe: only the colon is special there.
std::string ZshItemText(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == ':' || c == '\\') escaped += '\\';
    if (c == '\'') escaped += "'\\''";
    else escaped += c;
  }
  return escaped;
}

// One _arguments item per option: --charge=[The charge number box]:TEXT: .
std::string ZshOptionItems(const CLI::App& command, const std::string& indent) {
  std::string items;
  for (const CLI::Option* option : Options(command)) {
    const std::string description = ZshQuotedText(FirstSentence(option->get_description()));
    if (!option->nonpositional()) {
      const std::string many = option->get_items_expected_max() > 1 ? "*" : "";
      items += indent + "'" + many + ":" + ZshQuotedText(option->get_type_name()) + ":" + ZshValueAction(*option) +
               "' \\\n";
      continue;
    }
    const std::vector<std::string> names = OptionNames(*option);
    std::string exclusion;
    if (names.size() > 1) {
      for (const std::string& name : names) exclusion += (exclusion.empty() ? "" : " ") + name;
      exclusion = "(" + exclusion + ")";
    }
    for (const std::string& name : names) {
      items += indent + "'" + exclusion + name;
      if (TakesValue(*option)) {
        items += (name.starts_with("--") ? "=" : "+") + std::string("[") + description + "]:" +
                 ZshQuotedText(option->get_type_name()) + ":" + ZshValueAction(*option);
      } else {
        items += "[" + description + "]";
      }
      items += "' \\\n";
    }
  }
  return items;
}

}  // namespace

std::string ZshCompletion(const CLI::App& app) {
  std::ostringstream script;
  script << "#compdef velmora-cli\n"
            "# zsh completion for velmora-cli; written from its parser.\n"
            "_velmora-cli() {\n"
            "  local -a subcommands\n"
            "  subcommands=(\n";
  for (const CLI::App* command : Subcommands(app)) {
    script << "    '" << command->get_name() << ":" << ZshItemText(FirstSentence(command->get_description())) << "'\n";
  }
  script << "  )\n"
            "  if (( CURRENT == 2 )); then\n"
            "    _describe -t subcommands 'velmora-cli subcommand' subcommands\n"
            "    _arguments \\\n"
         << ZshOptionItems(app, "      ") << "      && return 0\n"
            "    return\n"
            "  fi\n"
            "  local subcommand=$words[2]\n"
            "  shift words\n"
            "  (( CURRENT-- ))\n"
            "  case $subcommand in\n";
  for (const CLI::App* command : Subcommands(app)) {
    script << "    " << command->get_name() << ")\n"
           << "      _arguments \\\n"
           << ZshOptionItems(*command, "        ") << "        && return 0\n"
           << "      ;;\n";
  }
  script << "  esac\n"
            "}\n"
            "_velmora-cli \"$@\"\n";
  return script.str();
}

}  // namespace velmora::cli
