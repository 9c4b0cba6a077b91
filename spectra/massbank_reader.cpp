// MassBank records: "TAG: value" lines, the peaks in the lines after
// "PK$PEAK:" that start with blanks, and "//" at the end of each record. A
// file may hold several records one after another.

#include "text_entry.h"

namespace velmora::spectra::detail {
namespace {

// "RETENTION_TIME 5.7 min" and its kin: seconds, or nothing when the unit is
// missing or unknown (then the text is kept as it is).
std::optional<double> RetentionSeconds(QByteArrayView text) {
  QByteArrayView fields[3];
  const int n = SplitFields(text, fields, 3);
  if (n != 2) return std::nullopt;
  const auto value = ReadNumber(fields[0]);
  if (!value) return std::nullopt;
  if (StartsWithNoCase(fields[1], "min")) return *value * 60;
  if (EqualsNoCase(fields[1], "s") || StartsWithNoCase(fields[1], "sec")) return *value;
  return std::nullopt;
}

class Record final : public TextEntry {
 public:
  using TextEntry::TextEntry;

  void Tag(QByteArrayView tag, QByteArrayView value, int line) {
    value = Trimmed(value);
    if (tag == "ACCESSION") {
      spectrum_.title = Text(value);
      return;
    }
    if (tag == "MS$FOCUSED_ION" || tag == "AC$MASS_SPECTROMETRY" || tag == "AC$CHROMATOGRAPHY") {
      QByteArrayView fields[2];
      if (SplitFields(value, fields, 2) == 2 && Subtag(fields[0], fields[1], line)) return;
    } else if (tag == "PK$NUM_PEAK") {
      ExpectPeakCount(QStringLiteral("PK$NUM_PEAK"), value, line);
      return;
    } else if (tag == "PK$PEAK") {
      inPeaks_ = true;
      return;
    }
    Keep(tag, value, line);
  }

  void EndOfPeaks() { inPeaks_ = false; }
  bool inPeaks() const { return inPeaks_; }

  void PeakLine(QByteArrayView line, int number) {
    if (EqualsNoCase(Trimmed(line), "N/A")) return;  // a record without peaks says so
    AddPeak(line, number);
  }

 private:
  std::optional<int> ionTypeCharge_;
  bool inPeaks_ = false;

  void DescribeKeys() override {
    TakeIonTypeCharge(ionTypeCharge_);
    if (spectrum_.msLevel == 0) spectrum_.msLevel = spectrum_.precursorMz ? 2 : 1;
  }

  // Gives true when the subtag has a field of the model.
  bool Subtag(QByteArrayView name, QByteArrayView value, int line) {
    if (name == "PRECURSOR_M/Z") {
      // "PRECURSOR_M/Z 195.0877" (a list "x/y" is kept as text)
      const auto mz = ReadNumber(value);
      if (!mz) return false;
      if (!(*mz > 0)) {
        Fault(line, QStringLiteral("PRECURSOR_M/Z %1 is not above 0").arg(Text(value)));
        return true;
      }
      spectrum_.precursorMz = mz;
      return true;
    }
    if (name == "PRECURSOR_TYPE") {
      ionTypeCharge_ = IonTypeCharge(value);
      spectrum_.precursorIon = Text(value);
      return false;  // the adduct is kept as text too
    }
    if (name == "MS_TYPE") {
      if (StartsWithNoCase(value, "MS")) {
        const QByteArrayView level = value.sliced(2);
        spectrum_.msLevel = level.empty() ? 1 : ReadWhole(level).value_or(0);
      }
      return spectrum_.msLevel > 0;
    }
    if (name == "ION_MODE") {
      spectrum_.polarity = ReadPolarity(value);
      return spectrum_.polarity != Polarity::kUnknown;
    }
    if (name == "RETENTION_TIME") {
      spectrum_.retentionTime = RetentionSeconds(value);
      return spectrum_.retentionTime.has_value();
    }
    return false;
  }
};

}  // namespace

Expected<ReadSummary> ReadMassBank(QIODevice& device, const QString& name, SpectrumHandler& handler) {
  return ReadMassBank(device, name, handler, kMostPeaksPerSpectrum);
}

Expected<ReadSummary> ReadMassBank(QIODevice& device, const QString& name, SpectrumHandler& handler,
                                   std::size_t mostPeaks) {
  Delivery delivery(handler, SpectrumFormat::kMassBank);
  LineReader lines(device);
  EntryReader<Record> records(delivery, name, 0, mostPeaks);
  QByteArrayView raw;
  while (lines.Next(raw)) {
    if (delivery.stopped()) return delivery.summary();
    const QByteArrayView line = Trimmed(raw);
    if (line.empty()) continue;
    if (line == "//") {
      if (records.open() && !records.End(lines.number())) return delivery.summary();
      continue;
    }
    if (!records.open()) records.Begin(lines.number());
    if (!records.wanted()) continue;
    const bool indented = raw.front() == ' ' || raw.front() == '\t';
    if (indented && records->inPeaks()) {
      records.PeakLine(line, lines.number());
      continue;
    }
    if (indented) continue;  // the further lines of a tag that runs over several (PK$ANNOTATION, COMMENT)
    records->EndOfPeaks();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) {
      records->Fault(lines.number(), QStringLiteral("\"%1\" is not a TAG: value line").arg(Quoted(line.first(std::min<qsizetype>(line.size(), 60)))));
      continue;
    }
    records->Tag(line.first(colon), line.sliced(colon + 1), lines.number());
  }
  if (lines.failed()) return DeviceFailure(name, lines);
  // The "//" of the last record is often missing; the record counts all the same.
  if (records.open()) records.End(lines.number());
  return delivery.summary();
}

}  // namespace velmora::spectra::detail
