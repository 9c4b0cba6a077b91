/*
 * Turns the run window's settings into entries of a QSettings group and back. Defaults() takes its
 * values from default-constructed finder and grouping settings, and LoadRunSettings falls back to
 * them entry by entry, so one unusable entry does not discard the others. Mode and correlation are
 * checked on loading; the tolerance and intensity texts pass through as stored. ModeWord gives an
 * empty word for the file's own mode, but the store holds "file".
 */
#include "run_settings.h"

#include "coelution.h"
#include "feature.h"

#include <QLocale>
#include <QSettings>

#include <algorithm>

namespace velmora::runview {
namespace {

constexpr const char* kGroup = "RunWindow";

QString ModeKey(viewer::IonModeChoice mode) {
  const QString word = ModeWord(mode);
  return word.isEmpty() ? QStringLiteral("file") : word;
}

// A missing entry arrives as an empty string and gives the fallback, as an unknown word does. The
// comparison is case-sensitive, so "Positive" falls back too.
viewer::IonModeChoice ModeFromKey(const QString& key, viewer::IonModeChoice fallback) {
  if (key == QLatin1String("positive")) return viewer::IonModeChoice::kPositive;
  if (key == QLatin1String("negative")) return viewer::IonModeChoice::kNegative;
  if (key == QLatin1String("file")) return viewer::IonModeChoice::kFromFile;
  return fallback;
}

}  // namespace

QString ModeWord(viewer::IonModeChoice mode) {
  switch (mode) {
    case viewer::IonModeChoice::kPositive:
      return QStringLiteral("positive");
    case viewer::IonModeChoice::kNegative:
      return QStringLiteral("negative");
    case viewer::IonModeChoice::kFromFile:
      break;
  }
  return QString();
}

RunSettingsTexts RunSettingsTexts::Defaults() {
  const features::FeatureSettings finder;
  RunSettingsTexts texts;
  texts.tolerance = chemistry::ToleranceText(finder.tolerance);
  // The C locale keeps the point as decimal mark whatever the user's language; 0 becomes "0" and
  // 2500.5 stays "2500.5".
  texts.minIntensity = QLocale::c().toString(finder.minIntensity, 'g', 12);
  texts.mode = finder.mode == spectra::Polarity::kPositive   ? viewer::IonModeChoice::kPositive
               : finder.mode == spectra::Polarity::kNegative ? viewer::IonModeChoice::kNegative
                                                             : viewer::IonModeChoice::kFromFile;
  texts.correlation = groups::CoelutionSettings{}.minCorrelation;
  return texts;
}

RunSettingsTexts LoadRunSettings(QSettings& store) {
  const RunSettingsTexts defaults = RunSettingsTexts::Defaults();
  RunSettingsTexts settings;
  store.beginGroup(QString::fromLatin1(kGroup));
  settings.tolerance = store.value(QStringLiteral("tolerance"), defaults.tolerance).toString();
  settings.minIntensity = store.value(QStringLiteral("minIntensity"), defaults.minIntensity).toString();
  settings.mode = ModeFromKey(store.value(QStringLiteral("mode")).toString(), defaults.mode);
  bool ok = false;
  const double correlation = store.value(QStringLiteral("correlation"), defaults.correlation).toDouble(&ok);
  // Text that is no number clears ok, and NaN fails the comparisons, so both give the default. The
  // bounds 0 and 1 are accepted.
  settings.correlation = ok && correlation >= 0 && correlation <= 1 ? correlation : defaults.correlation;
  settings.libraryFile = store.value(QStringLiteral("libraryFile")).toString();
  // The store belongs to the caller and QSettings nests its groups: left open, this one would
  // prefix the caller's later keys.
  store.endGroup();
  return settings;
}

void SaveRunSettings(QSettings& store, const RunSettingsTexts& settings) {
  store.beginGroup(QString::fromLatin1(kGroup));
  store.setValue(QStringLiteral("tolerance"), settings.tolerance);
  store.setValue(QStringLiteral("minIntensity"), settings.minIntensity);
  store.setValue(QStringLiteral("mode"), ModeKey(settings.mode));
  store.setValue(QStringLiteral("correlation"), settings.correlation);
  store.setValue(QStringLiteral("libraryFile"), settings.libraryFile);
  store.endGroup();
}

}  // namespace velmora::runview
