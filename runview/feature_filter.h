#pragma once

// The filter box of the feature table. Words separated by blanks, each of
// which a feature must match:
//   195.09        m/z to the decimals written (195.085 up to 195.095)
//   195-196       an m/z range, ends included (also mz:195-196)
//   rt:300-360    a retention-time range in seconds, ends included
//   Na, [M+H]+    any other word: found in the feature's ion, case ignored
// An empty text lets every feature through.

#include "expected.h"
#include "feature.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace velmora::runview {

struct FeatureFilter {
  std::vector<std::pair<double, double>> mzRanges;  // [from, to)
  std::vector<std::pair<double, double>> rtRanges;  // [from, to]
  QStringList ionTexts;

  bool Matches(const features::Feature& feature) const;
  bool empty() const { return mzRanges.empty() && rtRanges.empty() && ionTexts.empty(); }
};

// The failure names the word that does not read ("Filter: \"rt:abc\" ...").
Expected<FeatureFilter> ParseFeatureFilter(const QString& text);

}  // namespace velmora::runview
