#include "command_options.h"

#include <QFile>

namespace velmora::cli {

QString ArgumentText(const std::string& argument) {
  return QString::fromLocal8Bit(argument.data(), static_cast<qsizetype>(argument.size()));
}

QString ArgumentPath(const std::string& argument) { return QFile::decodeName(argument.c_str()); }

CLI::Option* AddModeOption(CLI::App& command, std::string& mode) {
  return command.add_option("--mode", mode, "Ion mode: positive or negative.")
      ->required()
      ->check(CLI::IsMember({"positive", "negative"}).description(""))
      ->type_name("positive|negative");
}

}  // namespace velmora::cli
