#include "paste_text_reader.h"

#include "message_texts.h"

#include "conversions.h"
#include "text_rules.h"

#include <cmath>
#include <functional>
#include <limits>

namespace velmora {
namespace {

constexpr QStringView kSignature = u"SPECTRUM";
constexpr QStringView kCountMarker = u"Data points:";
constexpr QStringView kColumnHeader = u"Mass";

// A double stored in a single, or nothing when it lies beyond the single
// range (the cast alone would be undefined there).
std::optional<float> ToSingle(double value) {
  if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()))) return std::nullopt;
  return static_cast<float>(value);
}

// A line as the message shows it: without the CR of a CR LF end, and cut
// short, so that a runaway line cannot flood the box.
QString Shown(QStringView line) {
  if (line.endsWith(u'\r')) line.chop(1);
  return Excerpt(line);
}

QString Quoted(QStringView text) { return u'"' + Shown(text.trimmed()) + u'"'; }

// The count right after the colon, with no separator before it, would lose
// its first character to the separator and read as another number.
bool StartsNumber(QChar c, const QLocale& locale) {
  if (c >= u'0' && c <= u'9') return true;
  if (c == u'+' || c == u'-') return true;
  const QString decimal = locale.decimalPoint();
  return !decimal.isEmpty() && c == decimal.front();
}

// How the messages of the rule name a point: a text by its line of the MS
// data, a spectrum from a file by its peak.
struct PointPlaces {
  std::function<qsizetype(qsizetype)> lineOf;  // of the k-th point, from 1
  bool fromText = true;
  QString Whole() const { return fromText ? QStringLiteral("the MS data") : QStringLiteral("the spectrum"); }
  QString Short(qsizetype k) const {
    return fromText ? QStringLiteral("line %1").arg(lineOf(k)) : QStringLiteral("peak %1").arg(k);
  }
  QString Long(qsizetype k) const {
    return fromText ? QStringLiteral("line %1 of the MS data").arg(lineOf(k)) : QStringLiteral("peak %1").arg(k);
  }
  QString Point(qsizetype k) const {
    return fromText ? QStringLiteral("Line %1 of the MS data (data point %2)").arg(lineOf(k)).arg(k)
                    : QStringLiteral("Peak %1").arg(k);
  }
};

// The rule of Paste MS on the points read: the base peak, the relative
// intensities, the minimal relative intensity, the isotope rule and the
// entries.
Expected<PasteTextReading> ApplyPasteRule(PasteTextReading reading, std::int16_t minimalRelativeIntensity,
                                         double maximalRelativeIsotopeIntensity, const QLocale& locale,
                                         const PointPlaces& places) {
  std::vector<SpectrumPoint>& points = reading.points;
  // Base peak: the first of the greatest intensity.
  std::size_t base = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].intensity > points[base].intensity) base = i;
  }
  const auto baseLine = static_cast<qsizetype>(base) + 1;
  reading.basePeakIntensity = points[base].intensity;
  if (!(reading.basePeakIntensity > 0))
    return Failure{QStringLiteral("The greatest intensity in %1 is %2 (%3); relative intensities "
                                  "need a greatest intensity above 0.")
                       .arg(places.Whole())
                       .arg(PlainNumberText(reading.basePeakIntensity, locale))
                       .arg(places.Short(baseLine))};
  // Rounded, not floored like the listed masses: a base peak at 150.6 selects
  // the entry 151.
  const auto baseMass = RoundHalfEven<std::int16_t>(points[base].mass);
  if (!baseMass)
    return Failure{QStringLiteral("The mass of the base peak, %1 (%2), lies outside "
                                  "-32768..32767.")
                       .arg(PlainNumberText(points[base].mass, locale))
                       .arg(places.Long(baseLine))};
  reading.basePeakMass = *baseMass;

  // Relative intensities: computed in double, held in single, then rounded
  // half to even (0.5 gives 0, 2.5 gives 2) and held in single again.
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto relative = ToSingle(static_cast<double>(points[i].intensity) * 100.0 /
                                   static_cast<double>(reading.basePeakIntensity));
    if (!relative) {
      const auto k = static_cast<qsizetype>(i) + 1;
      return Failure{QStringLiteral("%1: the intensity %2 relative to the base peak's %3 lies beyond the "
                                    "single-precision range.")
                         .arg(places.Point(k))
                         .arg(PlainNumberText(points[i].intensity, locale),
                              PlainNumberText(reading.basePeakIntensity, locale))};
    }
    points[i].relativeIntensity = static_cast<float>(*RoundHalfEven<double>(*relative));
  }

  // Minimal relative intensity, from the last point to the first. The list
  // has one zero row more than it can fill.
  PeakList& rows = reading.peakList;
  rows.assign(points.size() + 1, PeakListRow{});
  std::size_t retained = 0;
  for (auto point = points.rbegin(); point != points.rend(); ++point) {
    if (point->relativeIntensity > static_cast<float>(minimalRelativeIntensity))
      rows[retained++] = PeakListRow{Floor(point->mass), point->relativeIntensity};
  }
  reading.retainedCount = static_cast<std::int16_t>(retained);

  // Isotope rule. Row i-1 is the neighbour one unit above row i when the
  // spectrum runs by ascending mass; it is taken for row i's isotope peak
  // when it is weaker than row i scaled by the isotope percentage.
  for (std::size_t i = 1; i <= retained; ++i) {
    if (rows[i].mass + 1.0f != rows[i - 1].mass) continue;
    const auto isotope = ToSingle(static_cast<double>(rows[i].relativeIntensity) *
                                  maximalRelativeIsotopeIntensity / 100.0);
    if (!isotope)
      return Failure{QStringLiteral("The maximal relative isotope intensity %1 takes the relative intensity of "
                                    "the peak at mass %2 beyond the single-precision range.")
                         .arg(PlainNumberText(maximalRelativeIsotopeIntensity, locale),
                              PlainNumberText(rows[i].mass, locale))};
    if (*isotope > rows[i - 1].relativeIntensity) rows[i - 1].mass = 0;
  }

  // Output: a mass of 0 or below is no entry.
  for (std::size_t r = 0; r <= retained; ++r) {
    if (!(rows[r].mass > 0)) continue;
    const QString entry = PlainNumberText(rows[r].mass, locale);
    if (!reading.massListText.isEmpty()) reading.massListText += u' ';
    reading.massListText += entry;
    reading.parentEntries.append(entry);
    if (rows[r].mass == static_cast<float>(reading.basePeakMass)) reading.selectedEntry = reading.entryCount;
    ++reading.entryCount;
  }
  return reading;
}

}  // namespace

bool IsSpectrumText(QStringView text) { return text.startsWith(kSignature, Qt::CaseSensitive); }

namespace {

// The data points of the text into points; gives the position of the
// "Mass" header, from which the messages count the data lines.
// values, when given, receives the same numbers as doubles.
Expected<qsizetype> ReadTextPoints(QStringView text, const QLocale& locale, std::vector<SpectrumPoint>& points,
                                   std::vector<SpectrumTextValue>* values = nullptr) {
  // Locating the data. Positions below are the text rules' 1-based ones.
  const qsizetype marker = TextSearch(text, kCountMarker, 1, Comparison::CaseInsensitive);
  if (marker == 0) return Failure{QStringLiteral("The MS data has no \"Data points:\" to give its number of points.")};
  const qsizetype separator = marker + kCountMarker.size();
  if (separator <= text.size() && StartsNumber(text[separator - 1], locale)) {
    const QStringView rest = TextRest(text, separator);
    const qsizetype restEnd = rest.indexOf(u'\n');
    return Failure{QStringLiteral("The MS data has its number of points directly after \"Data points:\" (%1); "
                                  "one blank must stand between them.")
                       .arg(Quoted(restEnd < 0 ? rest : rest.first(restEnd)))};
  }
  const qsizetype header = TextSearch(text, kColumnHeader, marker, Comparison::CaseInsensitive);
  if (header == 0)
    return Failure{QStringLiteral("The MS data has no \"Mass\" column header after \"Data points:\".")};
  const qsizetype countStart = separator + 1;
  if (header < countStart || TextPart(text, countStart, header - countStart).trimmed().isEmpty())
    return Failure{QStringLiteral("The MS data has no number of points between \"Data points:\" and \"Mass\".")};
  // The count text still holds the line break before "Mass"; the reading
  // ignores white space around the number.
  const QStringView countText = TrimBlanks(TextPart(text, countStart, header - countStart));
  const auto pointCount = WholeFromText<std::int16_t>(countText, locale);
  if (!pointCount || *pointCount < 1)
    return Failure{QStringLiteral("The number of points after \"Data points:\", %1, is not a whole number "
                                  "from 1 to 32767.")
                       .arg(Quoted(countText))};

  // Reading the points. Each line end is searched from the one before, so
  // the text is passed over once.
  const qsizetype headerEnd = text.indexOf(u'\n', header - 1);
  // Line numbers are counted only for a message.
  const auto dataLineNumber = [&](qsizetype point) {
    return 1 + text.first(header - 1).count(u'\n') + point;
  };
  points.reserve(static_cast<std::size_t>(*pointCount));
  qsizetype lineStart = headerEnd < 0 ? text.size() : headerEnd + 1;
  for (qsizetype k = 1; k <= *pointCount; ++k) {
    const qsizetype lineEnd = headerEnd < 0 ? -1 : text.indexOf(u'\n', lineStart);
    if (lineEnd < 0)
      return Failure{QStringLiteral("The MS data announces %1 data points after \"Data points:\", but only %2 "
                                    "lines ended by a line feed follow the \"Mass\" line.")
                         .arg(*pointCount)
                         .arg(k - 1)};
    const QStringView line = text.sliced(lineStart, lineEnd - lineStart);
    const auto where = [&] {
      return QStringLiteral("Line %1 of the MS data (data point %2), \"%3\"")
          .arg(dataLineNumber(k))
          .arg(k)
          .arg(Shown(line));
    };
    const qsizetype tab = line.indexOf(u'\t');
    if (tab < 0) return Failure{where() + QStringLiteral(", has no TAB between mass and intensity.")};
    const QStringView massField = line.first(tab);
    const QStringView intensityField = line.sliced(tab + 1);  // keeps the CR of a CR LF end
    const auto mass = SingleFromText(massField, locale);
    if (!mass) return Failure{where() + QStringLiteral(": the mass %1 is not a number.").arg(Quoted(massField))};
    const auto intensity = SingleFromText(intensityField, locale);
    if (!intensity)
      return Failure{where() + QStringLiteral(": the intensity %1 is not a number.").arg(Quoted(intensityField))};
    points.push_back(SpectrumPoint{*mass, *intensity, 0});
    // A text that reads as a single reads as a double too.
    if (values != nullptr)
      values->push_back(SpectrumTextValue{DoubleFromText(massField, locale).value_or(static_cast<double>(*mass)),
                                          DoubleFromText(intensityField, locale).value_or(static_cast<double>(*intensity))});
    lineStart = lineEnd + 1;
  }

  return header;
}

// The two limits of the rule, from the texts of their boxes (txtMRI, txtMRII).
struct PasteLimits {
  std::int16_t minimalRelativeIntensity;
  double maximalRelativeIsotopeIntensity;
};

Expected<PasteLimits> ReadPasteLimits(QStringView minimalText, QStringView isotopeText, const QLocale& locale) {
  const auto minimal = WholeFromText<std::int16_t>(minimalText, locale);
  if (!minimal)
    return Failure{NumberFailureMessage(QStringLiteral("txtMRI"), minimalText.toString()) +
                   QStringLiteral(" It must be a whole number from -32768 to 32767.")};
  const auto isotope = LeadingNumber(isotopeText);
  if (!isotope) return Failure{NumberFailureMessage(QStringLiteral("txtMRII"), isotopeText.toString())};
  return PasteLimits{*minimal, *isotope};
}

// Line numbers are counted only for a message.
qsizetype DataLineNumber(QStringView text, qsizetype header, qsizetype point) {
  return 1 + text.first(header - 1).count(u'\n') + point;
}

}  // namespace

Expected<std::vector<SpectrumPoint>> ReadSpectrumTextPoints(QStringView text, const QLocale& locale) {
  std::vector<SpectrumPoint> points;
  const Expected<qsizetype> header = ReadTextPoints(text, locale, points);
  if (!header) return header.failure();
  return points;
}

Expected<std::vector<SpectrumTextValue>> ReadSpectrumTextValues(QStringView text, const QLocale& locale) {
  std::vector<SpectrumPoint> points;
  std::vector<SpectrumTextValue> values;
  const Expected<qsizetype> header = ReadTextPoints(text, locale, points, &values);
  if (!header) return header.failure();
  return values;
}

Expected<PasteTextReading> ReadSpectrumPeaks(QStringView text, std::int16_t minimalRelativeIntensity,
                                            double maximalRelativeIsotopeIntensity, const QLocale& locale) {
  PasteTextReading reading;
  const Expected<qsizetype> header = ReadTextPoints(text, locale, reading.points);
  if (!header) return header.failure();
  const auto dataLineNumber = [&](qsizetype point) { return DataLineNumber(text, *header, point); };
  const auto lineOf = [&](qsizetype k) { return dataLineNumber(k); };
  return ApplyPasteRule(std::move(reading), minimalRelativeIntensity, maximalRelativeIsotopeIntensity, locale,
                        PointPlaces{lineOf, true});
}

QString EmptySpectrumTextMessage() { return QStringLiteral("Please copy the MS data to your clipboard first!"); }
QString NotASpectrumMessage() { return QStringLiteral("No suitable MS data is copied to your clipborad!"); }

Expected<PasteTextReading> ReadPastedSpectrum(QStringView text, QStringView minimalText, QStringView isotopeText,
                                             const QString& source, const QLocale& locale) {
  // The two clipboard messages speak of the clipboard; a file is named,
  // with what is wrong with it.
  if (text.isEmpty()) {
    if (source.isEmpty()) return Failure{EmptySpectrumTextMessage(), FailureKind::kRefused};
    return Failure{QStringLiteral("%1: The text is empty, so it holds no MS data; a spectrum text begins with "
                                  "\"SPECTRUM\".")
                       .arg(source)};
  }
  if (!IsSpectrumText(text)) {
    if (source.isEmpty()) return Failure{NotASpectrumMessage()};
    qsizetype lineEnd = 0;
    while (lineEnd < text.size() && text[lineEnd] != u'\r' && text[lineEnd] != u'\n') ++lineEnd;
    return Failure{QStringLiteral("%1: The text does not begin with \"SPECTRUM\" (in capitals), so it holds no MS "
                                  "data that can be read. Its first line is \"%2\".")
                       .arg(source, Excerpt(text.first(lineEnd)))};
  }
  const auto limits = ReadPasteLimits(minimalText, isotopeText, locale);
  if (!limits) return limits.failure();
  auto reading = ReadSpectrumPeaks(text, limits->minimalRelativeIntensity, limits->maximalRelativeIsotopeIntensity, locale);
  if (!reading && !source.isEmpty()) return Failure{QStringLiteral("%1: %2").arg(source, reading.message())};
  return reading;
}

Expected<PasteTextReading> ReadSpectrumFilePeaks(const std::vector<FilePeak>& peaks, QStringView minimalText,
                                                QStringView isotopeText, const QString& source,
                                                const QLocale& locale) {
  const auto limits = ReadPasteLimits(minimalText, isotopeText, locale);
  if (!limits) return limits.failure();
  // The text holds at most 32767 points, and the rule counts them in 16 bits.
  if (peaks.empty() || peaks.size() > 32767)
    return Failure{QStringLiteral("%1: Paste MS takes 1 to 32767 peaks; the spectrum has %2.").arg(source).arg(peaks.size()),
                   FailureKind::kRefused};
  PasteTextReading reading;
  reading.points.reserve(peaks.size());
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    // Held in single precision, as the text's numbers are read.
    const auto mass = ToSingle(peaks[i].mass);
    const auto intensity = ToSingle(peaks[i].intensity);
    if (!mass || !intensity)
      return Failure{QStringLiteral("%1: peak %2 (m/z %3, intensity %4) lies beyond the single-precision range.")
                         .arg(source)
                         .arg(i + 1)
                         .arg(PlainNumberText(peaks[i].mass, locale), PlainNumberText(peaks[i].intensity, locale))};
    reading.points.push_back(SpectrumPoint{*mass, *intensity, 0});
  }
  auto read = ApplyPasteRule(std::move(reading), limits->minimalRelativeIntensity,
                             limits->maximalRelativeIsotopeIntensity, locale, PointPlaces{{}, false});
  if (!read) return Failure{QStringLiteral("%1: %2").arg(source, read.message()), read.failure().kind};
  return read;
}

QString SelectedParentText(const PasteTextReading& reading) {
  if (!reading.selectedEntry) return {};
  return reading.parentEntries.at(*reading.selectedEntry);
}

}  // namespace velmora
