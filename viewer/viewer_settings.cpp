#include "viewer_settings.h"

#include "file_name.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace velmora::viewer {
namespace {

QString& SettingsFileForTesting() {
  static QString path;
  return path;
}

constexpr const char* kGroup = "SpectrumWindow";

QString ModeKey(IonModeChoice mode) {
  switch (mode) {
    case IonModeChoice::kNegative:
      return QStringLiteral("negative");
    case IonModeChoice::kFromFile:
      return QStringLiteral("file");
    case IonModeChoice::kPositive:
      break;
  }
  return QStringLiteral("positive");
}

IonModeChoice ModeFromKey(const QString& key) {
  if (key == QLatin1String("negative")) return IonModeChoice::kNegative;
  if (key == QLatin1String("file")) return IonModeChoice::kFromFile;
  return IonModeChoice::kPositive;
}

}  // namespace

ViewerSettings LoadViewerSettings(QSettings& store) {
  const ViewerSettings defaults;
  ViewerSettings settings;
  store.beginGroup(QString::fromLatin1(kGroup));
  settings.mode = ModeFromKey(store.value(QStringLiteral("mode"), ModeKey(defaults.mode)).toString());
  settings.tolerance = store.value(QStringLiteral("tolerance"), defaults.tolerance).toString();
  settings.knownMass = store.value(QStringLiteral("knownMass"), defaults.knownMass).toString();
  settings.maxCharge =
      std::clamp(store.value(QStringLiteral("maxCharge"), defaults.maxCharge).toInt(), 1, kMaxChargeLimit);
  settings.maxMultimer =
      std::clamp(store.value(QStringLiteral("maxMultimer"), defaults.maxMultimer).toInt(), 1, kMaxMultimerLimit);
  settings.minIntensity = store.value(QStringLiteral("minIntensity"), defaults.minIntensity).toString();
  settings.ionListText = store.value(QStringLiteral("ionList"), defaults.ionListText).toString();
  settings.ionListFile = store.value(QStringLiteral("ionListFile"), defaults.ionListFile).toString();
  settings.libraryFile = store.value(QStringLiteral("libraryFile"), defaults.libraryFile).toString();
  store.endGroup();
  return settings;
}

void SaveViewerSettings(QSettings& store, const ViewerSettings& settings) {
  store.beginGroup(QString::fromLatin1(kGroup));
  store.setValue(QStringLiteral("mode"), ModeKey(settings.mode));
  store.setValue(QStringLiteral("tolerance"), settings.tolerance);
  store.setValue(QStringLiteral("knownMass"), settings.knownMass);
  store.setValue(QStringLiteral("maxCharge"), settings.maxCharge);
  store.setValue(QStringLiteral("maxMultimer"), settings.maxMultimer);
  store.setValue(QStringLiteral("minIntensity"), settings.minIntensity);
  store.setValue(QStringLiteral("ionList"), settings.ionListText);
  store.setValue(QStringLiteral("ionListFile"), settings.ionListFile);
  store.setValue(QStringLiteral("libraryFile"), settings.libraryFile);
  store.endGroup();
}

std::unique_ptr<QSettings> OpenViewerSettingsStore() {
  if (!SettingsFileForTesting().isEmpty())
    return std::make_unique<QSettings>(SettingsFileForTesting(), QSettings::IniFormat);
  return std::make_unique<QSettings>(QStringLiteral("Velmora"), QStringLiteral("Velmora"));
}

void SetViewerSettingsFileForTesting(const QString& path) { SettingsFileForTesting() = path; }

QString LastFolder(QSettings& store) {
  const QString folder = store.value(QStringLiteral("%1/lastFolder").arg(QLatin1String(kGroup))).toString();
  return folder.isEmpty() ? QDir::homePath() : folder;
}

void RememberLastFolder(QSettings& store, const QString& openedFile) {
  store.setValue(QStringLiteral("%1/lastFolder").arg(QLatin1String(kGroup)), QFileInfo(ShownFileName(openedFile)).absolutePath());
}

Expected<spectra::Polarity> ChosenPolarity(IonModeChoice mode, const spectra::Spectrum& spectrum,
                                           const QString& spectrumPlace) {
  switch (mode) {
    case IonModeChoice::kPositive:
      return spectra::Polarity::kPositive;
    case IonModeChoice::kNegative:
      return spectra::Polarity::kNegative;
    case IonModeChoice::kFromFile:
      break;
  }
  if (spectrum.polarity == spectra::Polarity::kUnknown)
    return Failure{QStringLiteral("Ion mode: %1 does not say whether it is positive or negative; choose the mode")
                       .arg(spectrumPlace),
                   FailureKind::kRefused};
  return spectrum.polarity;
}

Expected<double> ParseMinIntensity(const QString& text) {
  return explain::ReadMinIntensity(text, QStringLiteral("Minimum intensity"));
}

}  // namespace velmora::viewer
