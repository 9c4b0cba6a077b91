// MSP, the library text of NIST and its followers: entries of "Key: value"
// lines, "Num Peaks: N", then the peaks, one or several to a line ("41 5;
// 42 10;"), each maybe followed by an annotation in quotes. A blank line or
// the next "Name:" ends an entry. Key names are compared without letter
// case, blanks and underscores, so "Precursor_type" and "PRECURSORTYPE" agree.

#include "text_entry.h"

namespace velmora::spectra::detail {
namespace {

QByteArray KeyName(QByteArrayView key) {
  QByteArray name;
  for (const char c : key) {
    if (c == ' ' || c == '_' || c == '\t') continue;
    name.append((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return name;
}

bool StartsLikeNumber(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'; }

class Entry final : public TextEntry {
 public:
  using TextEntry::TextEntry;

  void Key(QByteArrayView key, QByteArrayView value, int line) {
    const QByteArray name = KeyName(key);
    if (name == "NAME") {
      spectrum_.title = Text(value);
    } else if (name == "PRECURSORMZ") {
      const auto mz = ReadNumber(value);
      if (!mz || !(*mz > 0)) return Fault(line, QStringLiteral("PrecursorMZ \"%1\" is not an m/z above 0").arg(Quoted(value)));
      spectrum_.precursorMz = mz;
    } else if (name == "PRECURSORTYPE") {
      ionTypeCharge_ = IonTypeCharge(value);
      spectrum_.precursorIon = Text(value);
      Keep(key, value, line);  // the adduct itself has no field of its own
    } else if (name == "CHARGE") {
      spectrum_.precursorCharge = ReadCharge(value);
      if (!spectrum_.precursorCharge) Keep(key, value, line);
    } else if (name == "IONMODE") {
      spectrum_.polarity = ReadPolarity(value);
      if (spectrum_.polarity == Polarity::kUnknown) Keep(key, value, line);
    } else if (name == "SPECTRUMTYPE") {
      const QByteArrayView type = Trimmed(value);
      if (StartsWithNoCase(type, "MS")) msLevel_ = ReadWhole(type.sliced(2)).value_or(0);
      Keep(key, value, line);
    } else if (name == "NUMPEAKS") {
      ExpectPeakCount(QStringLiteral("Num Peaks"), value, line);
    } else {
      Keep(key, value, line);
    }
  }

  void PeakLine(QByteArrayView line, int number) {
    // The annotation starts at the first quote and is not read.
    const qsizetype quote = line.indexOf('"');
    if (quote >= 0) line = line.first(quote);
    // "41 5; 42 10;" holds several peaks; "41 5 annotation" only one.
    qsizetype begin = 0;
    while (begin < line.size()) {
      qsizetype end = line.indexOf(';', begin);
      if (end < 0) end = line.size();
      const QByteArrayView piece = Trimmed(line.sliced(begin, end - begin));
      begin = end + 1;
      if (piece.empty()) continue;
      if (!AddPeak(piece, number)) return;
    }
  }

 private:
  std::optional<int> ionTypeCharge_;
  int msLevel_ = 0;

  void DescribeKeys() override {
    TakeIonTypeCharge(ionTypeCharge_);
    spectrum_.msLevel = msLevel_ > 0 ? msLevel_ : (spectrum_.precursorMz ? 2 : 1);
  }
};

}  // namespace

Expected<ReadSummary> ReadMsp(QIODevice& device, const QString& name, SpectrumHandler& handler) {
  return ReadMsp(device, name, handler, kMostPeaksPerSpectrum);
}

Expected<ReadSummary> ReadMsp(QIODevice& device, const QString& name, SpectrumHandler& handler, std::size_t mostPeaks) {
  Delivery delivery(handler, SpectrumFormat::kMsp);
  LineReader lines(device);
  EntryReader<Entry> entries(delivery, name, 0, mostPeaks);
  QByteArrayView raw;
  while (lines.Next(raw)) {
    if (delivery.stopped()) return delivery.summary();
    const QByteArrayView line = Trimmed(raw);
    if (line.empty()) {
      if (entries.open() && !entries.End(lines.number())) return delivery.summary();
      continue;
    }
    const qsizetype colon = line.indexOf(':');
    const bool keyLine = !StartsLikeNumber(line.front()) && colon > 0;
    if (keyLine && KeyName(line.first(colon)) == "NAME") {
      if (entries.open() && !entries.End(lines.number())) return delivery.summary();
      entries.Begin(lines.number());
    }
    if (!entries.open()) {
      if (line.front() == '#') continue;
      return Failure{QStringLiteral("%1, line %2: \"%3\" comes before the first Name:")
                         .arg(name).arg(lines.number()).arg(Text(line.first(std::min<qsizetype>(line.size(), 60)))),
                     FailureKind::kInvalidInput};
    }
    if (!entries.wanted()) continue;
    if (keyLine && !entries->described()) {
      entries->Key(line.first(colon), line.sliced(colon + 1), lines.number());
      continue;
    }
    entries.PeakLine(line, lines.number());
  }
  if (lines.failed()) return DeviceFailure(name, lines);
  if (entries.open()) entries.End(lines.number());
  return delivery.summary();
}

}  // namespace velmora::spectra::detail
