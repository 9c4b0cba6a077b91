#pragma once

// The run window's settings as the user typed them, and how they are kept
// between sessions (beside the spectrum window's, in the program's settings
// store). Their defaults are those of the feature finder and the grouping.

#include "viewer_settings.h"

#include <QString>

class QSettings;

namespace velmora::runview {

struct RunSettingsTexts {
  QString tolerance;     // centroid to trace: "10ppm", "0.005Da"
  QString minIntensity;  // apex height, in the file's units
  viewer::IonModeChoice mode = viewer::IonModeChoice::kFromFile;
  double correlation = 0;  // the least correlation of co-eluting profiles, 0 to 1
  QString libraryFile;     // the known compounds named beside each group's M; none when empty

  // The feature finder's and the grouping's defaults, as texts.
  static RunSettingsTexts Defaults();
};

// The mode as velmora-cli's --mode writes it; empty for the file's own.
QString ModeWord(viewer::IonModeChoice mode);

RunSettingsTexts LoadRunSettings(QSettings& store);
void SaveRunSettings(QSettings& store, const RunSettingsTexts& settings);

}  // namespace velmora::runview
