#pragma once

// The feature finder's settings as they are typed (the command line's
// options, the run window's boxes) read into FeatureSettings in one place.
// Each failure begins with the option's name, "--tolerance: ...".

#include "expected.h"
#include "feature.h"

#include <QString>

namespace velmora::features {

struct FeatureSettingsText {
  QString mode;             // "positive", "negative", or empty for the file's polarity
  QString tolerance = QStringLiteral("10ppm");
  QString rt;               // "FROM-TO" in seconds or "5.2min-5.6min"; empty for the whole run
  QString minIntensity = QStringLiteral("0");
  QString minScans = QStringLiteral("5");
  QString minSnr = QStringLiteral("3");
};

Expected<FeatureSettings> ReadFeatureSettings(const FeatureSettingsText& text);

}  // namespace velmora::features
