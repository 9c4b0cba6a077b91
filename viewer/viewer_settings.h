#pragma once

// The settings of the spectrum window as the user typed them, how they are
// kept between runs, and how their texts are read. The window shows the
// texts; the explanation reads the parsed values, and a text that does not
// read gives a message naming its field.

#include "expected.h"
#include "explain_texts.h"
#include "spectrum.h"

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace velmora::viewer {

enum class IonModeChoice { kPositive, kNegative, kFromFile };

struct ViewerSettings {
  IonModeChoice mode = IonModeChoice::kPositive;
  // The defaults of the explanation's reader (explain_texts.h).
  QString tolerance = explain::ExplainTexts{}.tolerance;
  QString knownMass;  // empty: M unknown; a number or a formula
  int maxCharge = explain::IonLimits{}.maxCharge;
  int maxMultimer = explain::IonLimits{}.maxMultimer;
  QString minIntensity = explain::ExplainTexts{}.minIntensity;  // percent of the base peak
  // The user's ion list, one notation per line; empty: the mode's default.
  QString ionListText;
  QString ionListFile;  // where the user's list was loaded from, for the label
  // Known compounds (TSV, CSV, MSP or MassBank) whose names each M is given;
  // empty: none.
  QString libraryFile;
};

// The highest values the spin boxes take, the command line's limits.
inline constexpr int kMaxChargeLimit = chemistry::kMaxIonCharge;
inline constexpr int kMaxMultimerLimit = chemistry::kMaxIonMultimer;

// The settings of the last run; the defaults above for what was never saved.
ViewerSettings LoadViewerSettings(QSettings& store);
void SaveViewerSettings(QSettings& store, const ViewerSettings& settings);

// The program's settings store; tests point it at a file of their own.
std::unique_ptr<QSettings> OpenViewerSettingsStore();
void SetViewerSettingsFileForTesting(const QString& path);  // empty restores

// The folder the file dialogs start in: the one of the last file opened.
QString LastFolder(QSettings& store);
void RememberLastFolder(QSettings& store, const QString& openedFile);

// The polarity a spectrum is explained in: the chosen one, or the file's
// when the choice is "from file" (a failure when the file does not say).
Expected<spectra::Polarity> ChosenPolarity(IonModeChoice mode, const spectra::Spectrum& spectrum,
                                           const QString& spectrumPlace);

// The minimum relative intensity in percent, 0 to 100, as the explanation
// reads it; the message names the field.
Expected<double> ParseMinIntensity(const QString& text);

}  // namespace velmora::viewer
