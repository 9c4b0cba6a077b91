#include "option_names.h"

#include "fixed_search.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace velmora::cli {
namespace {

// The boxes that a subcommand's option fills, by the name the calculators
// give them in their messages.
std::vector<std::pair<QString, QString>> BoxOptions() {
  std::vector<std::pair<QString, QString>> options = {
      {QStringLiteral("Text1"), QStringLiteral("--n")},
      {QStringLiteral("Text2"), QStringLiteral("--k")},
      {QStringLiteral("txtAdductIon"), QStringLiteral("--masses")},
      {QStringLiteral("txtChargeNum"), QStringLiteral("--charge")},
      {QStringLiteral("txtMaxM"), QStringLiteral("--max-m")},
      {QStringLiteral("txtMaxType"), QStringLiteral("--max-type")},
      {QStringLiteral("txtMRI"), QStringLiteral("--mri")},
      {QStringLiteral("txtMRII"), QStringLiteral("--mrii")},
  };
  for (const FixedAdductMode mode : {FixedAdductMode::Negative, FixedAdductMode::Positive}) {
    options.emplace_back(FixedAdductIonBox(mode), QStringLiteral("--ion"));
    options.emplace_back(FixedAdductAdductBox(mode), QStringLiteral("--adduct"));
    for (int column = 1; column <= 8; ++column) {
      options.emplace_back(FixedAdductLimitBox(mode, column), QStringLiteral("--limits, item %1").arg(column));
    }
  }
  return options;
}

}  // namespace

QString NameTheOptions(const QString& message) {
  static const std::vector<std::pair<QString, QString>> options = BoxOptions();
  QStringList lines = message.split(u'\n');
  for (QString& line : lines) {
    for (const auto& [box, option] : options) {
      if (line.startsWith(box + u':')) {
        line.replace(0, box.size(), option);
        break;
      }
    }
  }
  return lines.join(u'\n');
}

}  // namespace velmora::cli
