#include "conversions.h"
#include "fuzz_checks.h"
#include "fuzz_input.h"
#include "paste_text_reader.h"
#include "spectrum_file_checks.h"
#include "text_input.h"

#include <cmath>

namespace velmora::fuzz {
namespace {

std::string Join(const QStringList& entries) {
  std::string out = "[";
  for (qsizetype i = 0; i < entries.size(); ++i) out += (i ? " " : "") + Shown(entries[i]);
  return out + "]";
}

Fault CheckReading(const PasteTextReading& reading, const QLocale& locale, const std::string& where) {
  const QStringList& entries = reading.parentEntries;
  const std::string shown = where + " gave entries " + Join(entries) + ", mass text " + Shown(reading.massListText);
  if (reading.massListText != entries.join(u' ')) return shown + ": the text is not the entries joined by blanks";
  if (reading.entryCount != entries.size()) return shown + " and an entry count of " + std::to_string(reading.entryCount);
  for (const QString& entry : entries) {
    if (entry.isEmpty() || entry.contains(u' ') || entry.startsWith(u'-') || entry == u"0")
      return shown + ": an entry that is not a mass above 0";
  }

  // The peak list: one zero row more than there are points, the retained rows
  // first; the entries are the retained masses above 0, in row order.
  if (reading.peakList.size() != reading.points.size() + 1)
    return where + " gave " + std::to_string(reading.peakList.size()) + " peak rows for " +
           std::to_string(reading.points.size()) + " points";
  if (reading.retainedCount < 0 || static_cast<std::size_t>(reading.retainedCount) > reading.points.size())
    return where + " retained " + std::to_string(reading.retainedCount) + " of " + std::to_string(reading.points.size()) +
           " points";
  const PeakListRow& closing = reading.peakList[static_cast<std::size_t>(reading.retainedCount)];
  if (closing.mass != 0 || closing.relativeIntensity != 0) return where + " wrote into the zero row after the retained peaks";
  qsizetype entry = 0;
  for (std::int16_t i = 0; i < reading.retainedCount; ++i) {
    const PeakListRow& row = reading.peakList[static_cast<std::size_t>(i)];
    if (!(row.mass > 0)) continue;
    if (entry >= entries.size() || entries[entry] != PlainNumberText(row.mass, locale))
      return shown + ": peak row " + std::to_string(i) + " (mass " + std::to_string(row.mass) + ") has no entry of its own";
    ++entry;
  }
  if (entry != entries.size()) return shown + ": more entries than retained peaks above 0";

  // The selection: the last entry equal to the base peak's mass, or none.
  std::optional<std::int16_t> expected;
  const QString baseText = QString::number(reading.basePeakMass);
  for (qsizetype i = 0; i < entries.size(); ++i) {
    if (entries[i] == baseText) expected = static_cast<std::int16_t>(i);
  }
  if (reading.selectedEntry != expected)
    return shown + ", base peak mass " + std::to_string(reading.basePeakMass) + " and selected entry " +
           (reading.selectedEntry ? std::to_string(*reading.selectedEntry) : "none");
  return std::nullopt;
}

}  // namespace

Fault CheckPasteTextReader(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::nullopt;
  static const QLocale german(QLocale::German, QLocale::Germany);
  const QLocale& locale = (data[0] & 1) ? german : QLocale::c();
  const auto fields = SplitFields(AsChars(data + 1, size - 1), 3);
  // The two thresholds as the window reads them; one it cannot read is
  // reported there and never reaches the reader.
  const auto minimal = WholeFromText<std::int16_t>(Utf8Text(fields[0]), locale);
  const auto isotope = LeadingNumber(Utf8Text(fields[1]));
  if (!minimal || !isotope) return std::nullopt;

  // The clipboard may hold any code units, unpaired surrogates included.
  QString text = (data[0] & 2) ? Utf16Text(fields[2]) : Utf8Text(fields[2]);
  const bool signature = text.size() >= 8 && QStringView(text).first(8) == u"SPECTRUM";
  if (IsSpectrumText(text) != signature) return "IsSpectrumText(" + Shown(text.left(16)) + ") is wrong";
  if (!signature) text.prepend(u"SPECTRUM");

  const std::string where = "ReadSpectrumPeaks(" + Shown(text.left(200)) + (text.size() > 200 ? "..." : "") + ", " +
                            std::to_string(*minimal) + ", " + std::to_string(*isotope) + ", " +
                            locale.name().toStdString() + ")";
  // The same text as a file of the spectrum readers (spectra/spectrum_text_reader.cpp), under their rules.
  if (const Fault fault = CheckSpectrumFileReader(&spectra::detail::ReadSpectrumText,
                                                  reinterpret_cast<const std::uint8_t*>(fields[2].data()), fields[2].size()))
    return fault;
  const Expected<PasteTextReading> reading = ReadSpectrumPeaks(text, *minimal, *isotope, locale);
  // The spectrum readers take the same points as doubles: the same lines,
  // the same refusals, each double the single's own number or its neighbour.
  const auto values = ReadSpectrumTextValues(text, locale);
  const auto points = ReadSpectrumTextPoints(text, locale);
  if (values.ok() != points.ok() || (!values.ok() && values.message() != points.message()))
    return where + ": the doubles and the singles of the text are read apart";
  if (values.ok()) {
    if (values->size() != points->size()) return where + ": another number of doubles than of singles";
    for (std::size_t i = 0; i < values->size(); ++i) {
      const float nearMass = static_cast<float>((*values)[i].mass);
      const float nearIntensity = static_cast<float>((*values)[i].intensity);
      const float mass = (*points)[i].mass;
      const float intensity = (*points)[i].intensity;
      if ((nearMass != mass && std::nextafter(nearMass, mass) != mass) ||
          (nearIntensity != intensity && std::nextafter(nearIntensity, intensity) != intensity))
        return where + ": data point " + std::to_string(i + 1) + " reads as another double than its single";
    }
  }
  if (!reading) {
    if (reading.message().isEmpty()) return where + " failed without a message";
    return std::nullopt;
  }
  return CheckReading(*reading, locale, where);
}

}  // namespace velmora::fuzz
