/*
 * Reads the typed settings into a GroupRequest and picks the ion list. Each text is trimmed and
 * tested for being empty first, so a blank one leaves the default standing. The first fault ends
 * the reading, and no partly filled request is returned.
 */
#include "group_settings.h"

#include <QLocale>

#include <cmath>

namespace velmora::groups {
namespace {

Failure SettingFailure(const char* option, const QString& fault) {
  return Failure{QStringLiteral("%1: %2").arg(QLatin1String(option), fault), FailureKind::kInvalidInput};
}

}  // namespace

Expected<GroupRequest> ReadGroupSettings(const GroupSettingsText& text) {
  GroupRequest request;
  if (!text.correlation.trimmed().isEmpty()) {
    bool read = false;
    // The C locale takes "0.8" with a decimal point whatever the system's language.
    const double value = QLocale::c().toDouble(text.correlation.trimmed(), &read);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!read || !(value >= 0 && value <= 1))
      return SettingFailure("--correlation", QStringLiteral("\"%1\" is not a number from 0 to 1").arg(text.correlation));
    request.settings.coelution.minCorrelation = value;
  }
  if (!text.tolerance.trimmed().isEmpty()) {
    const auto tolerance = chemistry::ParseTolerance(text.tolerance);
    if (!tolerance) return SettingFailure("--group-tolerance", tolerance.message());
    // Zero is refused here although ParseTolerance has accepted the text.
    if (!(tolerance->value > 0))
      return SettingFailure("--group-tolerance",
                            QStringLiteral("\"%1\" allows no error at all; give more than 0").arg(text.tolerance));
    request.settings.tolerance = *tolerance;
  }
  if (!text.formulas.trimmed().isEmpty()) {
    bool read = false;
    const int formulas = QLocale::c().toInt(text.formulas.trimmed(), &read);
    if (!read || formulas < 0 || formulas > 1000)
      return SettingFailure("--formulas", QStringLiteral("\"%1\" is not a whole number from 0 to 1000").arg(text.formulas));
    request.formulas = formulas;
  }
  return request;
}

Expected<explain::IonList> GroupIonList(const QString& path, spectra::Polarity polarity) {
  if (path.isEmpty()) return explain::DefaultIonList(polarity);
  auto list = explain::LoadIonList(path, polarity);
  if (!list) return list;
  // A file may load without a fault and still give no ion for this polarity.
  if (list->empty())
    return Failure{QStringLiteral("%1: holds no ion of the mode").arg(path), FailureKind::kInvalidInput};
  return list;
}

}  // namespace velmora::groups
