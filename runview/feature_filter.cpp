/*
 * Turns a filter text into numeric ranges and ion texts, then tests features against them. The
 * parser puts each word in one list: the rt: prefix is tried first, then mz: or a numeric look,
 * and what remains is ion text. The first word that does not read ends the parse with a failure,
 * so a caller gets a whole filter or none.
 */
#include "feature_filter.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace velmora::runview {
namespace {

// Read in the C locale, so the decimal sign is a point whatever the user's locale. Negative,
// infinite and NaN values give nullopt, as text that is no number does.
std::optional<double> Number(const QString& text) {
  bool ok = false;
  const double value = QLocale::c().toDouble(text, &ok);
  if (!ok || !std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

// "A-B" with A <= B.
std::optional<std::pair<double, double>> Range(const QString& text) {
  // The search starts at the second character, so a leading minus is not taken for the separator.
  const qsizetype dash = text.indexOf(QLatin1Char('-'), 1);
  if (dash < 0) return std::nullopt;
  const auto from = Number(text.left(dash));
  const auto to = Number(text.mid(dash + 1));
  if (!from || !to || *to < *from) return std::nullopt;
  return std::make_pair(*from, *to);
}

bool LooksNumeric(const QString& word) {
  // The part after the dash may be empty, so "195-" counts as numeric and is refused as an open
  // range instead of becoming an ion text.
  static const QRegularExpression numeric(QStringLiteral("^[0-9.]+(-[0-9.]*)?$"));
  return numeric.match(word).hasMatch();
}

// The m/z values a number written to some decimals stands for: those that
// round to it.
std::pair<double, double> RoundingRange(const QString& word, double value) {
  // "195.09" has two decimals, so half is 0.005 and the range runs from 195.085 to 195.095; "217"
  // has none and gives 216.5 to 217.5.
  const qsizetype point = word.indexOf(QLatin1Char('.'));
  const int decimals = point < 0 ? 0 : static_cast<int>(word.size() - point - 1);
  const double half = 0.5 * std::pow(10.0, -decimals);
  return {value - half, value + half};
}

}  // namespace

bool FeatureFilter::Matches(const features::Feature& feature) const {
  // Every stored range must hold the value, so two ranges that do not overlap match nothing.
  // Leaving out the upper m/z end keeps neighbouring rounded values from sharing a border.
  for (const auto& [from, to] : mzRanges)
    if (!(feature.mz >= from && feature.mz < to)) return false;
  for (const auto& [from, to] : rtRanges)
    if (!(feature.rt >= from && feature.rt <= to)) return false;
  for (const QString& text : ionTexts)
    if (!feature.ion.contains(text, Qt::CaseInsensitive)) return false;
  return true;
}

Expected<FeatureFilter> ParseFeatureFilter(const QString& text) {
  FeatureFilter filter;
  for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
    // Only the prefix tests use the lower-case copy; the failure messages and ion texts keep the
    // word as typed.
    const QString lower = word.toLower();
    if (lower.startsWith(QLatin1String("rt:"))) {
      const auto range = Range(word.mid(3));
      if (!range)
        return Failure{QStringLiteral("Filter: \"%1\" is not a range of seconds such as rt:300-360").arg(word)};
      filter.rtRanges.push_back(*range);
      continue;
    }
    if (lower.startsWith(QLatin1String("mz:")) || LooksNumeric(word)) {
      const QString body = lower.startsWith(QLatin1String("mz:")) ? word.mid(3) : word;
      // A dash selects a range, otherwise the word is one rounded value. The range's end is moved
      // up to the next double, so that 195-196 still takes in exactly 196 under the "<" in
      // Matches.
      if (body.contains(QLatin1Char('-'))) {
        const auto range = Range(body);
        if (!range) return Failure{QStringLiteral("Filter: \"%1\" is not an m/z range such as 195-196").arg(word)};
        // Both ends belong to the range.
        filter.mzRanges.emplace_back(range->first, std::nextafter(range->second, INFINITY));
        continue;
      }
      const auto value = Number(body);
      if (!value) return Failure{QStringLiteral("Filter: \"%1\" is not an m/z such as 195.09").arg(word)};
      filter.mzRanges.push_back(RoundingRange(body, *value));
      continue;
    }
    filter.ionTexts << word;
  }
  return filter;
}

}  // namespace velmora::runview
