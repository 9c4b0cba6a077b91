/*
 * Turns typed option texts into checked values, one option after another, and stops at the first
 * that is refused, so a caller gets one message even when several are wrong. Settings are returned
 * only once all have passed. A blank mode or time range leaves the default in place, while a blank
 * intensity, scan count or SNR is refused.
 */
#include "feature_settings.h"

#include "spectrum_processing.h"

#include <QLocale>

#include <cmath>

namespace velmora::features {
namespace {

Failure SettingFailure(const char* option, const QString& fault) {
  return Failure{QStringLiteral("%1: %2").arg(QLatin1String(option), fault), FailureKind::kInvalidInput};
}

// The C locale makes the point the decimal sign whatever the user's own locale is. Qt reads "nan"
// and "inf" as numbers, hence the finite test: a NaN would slip past the callers' check for less
// than 0.
std::optional<double> Number(const QString& text) {
  bool read = false;
  const double value = QLocale::c().toDouble(text.trimmed(), &read);
  if (!read || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

Expected<FeatureSettings> ReadFeatureSettings(const FeatureSettingsText& text) {
  FeatureSettings settings;
  const QString mode = text.mode.trimmed();
  if (mode == u"positive") settings.mode = spectra::Polarity::kPositive;
  else if (mode == u"negative") settings.mode = spectra::Polarity::kNegative;
  else if (!mode.isEmpty())
    return SettingFailure("--mode", QStringLiteral("\"%1\" is neither positive nor negative").arg(text.mode));

  const auto tolerance = chemistry::ParseTolerance(text.tolerance);
  if (!tolerance) return SettingFailure("--tolerance", tolerance.message());
  // Written as a negation so that a NaN would be refused as well, which a test for value <= 0
  // would let through.
  if (!(tolerance->value > 0))
    return SettingFailure("--tolerance", QStringLiteral("\"%1\" allows no error at all; give more than 0").arg(text.tolerance));
  settings.tolerance = *tolerance;

  if (!text.rt.trimmed().isEmpty()) {
    const auto window = spectra::ReadTimeWindow(text.rt);
    if (!window)
      return SettingFailure("--rt", QStringLiteral("\"%1\" is not FROM-TO in seconds (or 5.2min-5.6min), FROM not after TO")
                                        .arg(text.rt));
    settings.rtFrom = window->first;
    settings.rtTo = window->second;
  }

  const auto minIntensity = Number(text.minIntensity);
  if (!minIntensity || *minIntensity < 0)
    return SettingFailure("--min-intensity", QStringLiteral("\"%1\" is not a number of 0 or more").arg(text.minIntensity));
  settings.minIntensity = *minIntensity;

  bool read = false;
  // toInt refuses a fraction such as 2.5 and a number too large for int, so the range test matters
  // only for a value that was read.
  const int minScans = QLocale::c().toInt(text.minScans.trimmed(), &read);
  if (!read || minScans < 1 || minScans > 100000)
    return SettingFailure("--min-scans", QStringLiteral("\"%1\" is not a whole number from 1 to 100000").arg(text.minScans));
  settings.minScans = minScans;

  const auto minSnr = Number(text.minSnr);
  if (!minSnr || *minSnr < 0)
    return SettingFailure("--min-snr", QStringLiteral("\"%1\" is not a number of 0 or more").arg(text.minSnr));
  settings.minSnr = *minSnr;
  return settings;
}

}  // namespace velmora::features
