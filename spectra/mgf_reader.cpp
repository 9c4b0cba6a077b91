// MGF: BEGIN IONS ... END IONS blocks, read one at a time so that a file of
// any size needs the memory of one block. Keys come before the peaks; a block
// without PEPMASS, or with MSLEVEL=1, is an MS1 spectrum.

#include "text_entry.h"

namespace velmora::spectra::detail {
namespace {

bool IsComment(QByteArrayView line) {
  const char c = line.front();
  return c == '#' || c == ';' || c == '!' || c == '/';
}

bool StartsLikeNumber(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }

class Block final : public TextEntry {
 public:
  using TextEntry::TextEntry;

  void Key(QByteArrayView key, QByteArrayView value, int line) {
    if (EqualsNoCase(key, "TITLE")) {
      spectrum_.title = Text(value);
    } else if (EqualsNoCase(key, "PEPMASS")) {
      QByteArrayView fields[3];
      const int n = SplitFields(value, fields, 3);
      const auto mz = n > 0 ? ReadNumber(fields[0]) : std::nullopt;
      if (!mz || !(*mz > 0)) return Fault(line, QStringLiteral("PEPMASS \"%1\" is not an m/z above 0").arg(Quoted(value)));
      spectrum_.precursorMz = mz;
      if (n > 1) {
        const auto intensity = ReadNumber(fields[1]);
        if (!intensity) return Fault(line, QStringLiteral("PEPMASS intensity \"%1\" is not a number").arg(Quoted(fields[1])));
        spectrum_.precursorIntensity = intensity;
      }
    } else if (EqualsNoCase(key, "CHARGE")) {
      const auto charge = ReadCharge(value);
      if (!charge) return Fault(line, QStringLiteral("CHARGE \"%1\" is not a charge").arg(Quoted(value)));
      spectrum_.precursorCharge = charge;
      if (Trimmed(value).size() > 3) Keep(key, value, line);  // a list of charges, kept whole
    } else if (EqualsNoCase(key, "RTINSECONDS")) {
      // A range "from-to" counts from its start.
      QByteArrayView start = Trimmed(value);
      const qsizetype dash = start.indexOf('-', 1);
      if (dash > 0) {
        start = start.first(dash);
        Keep(key, value, line);
      }
      const auto seconds = ReadNumber(start);
      if (!seconds) return Fault(line, QStringLiteral("RTINSECONDS \"%1\" is not a number").arg(Quoted(value)));
      spectrum_.retentionTime = seconds;
    } else if (EqualsNoCase(key, "MSLEVEL")) {
      const auto level = ReadWhole(value);
      if (!level || *level < 1) return Fault(line, QStringLiteral("MSLEVEL \"%1\" is not a level from 1").arg(Quoted(value)));
      msLevel_ = *level;
    } else if (EqualsNoCase(key, "IONMODE")) {
      spectrum_.polarity = ReadPolarity(value);
      if (spectrum_.polarity == Polarity::kUnknown) Keep(key, value, line);
      ionMode_ = true;
    } else {
      // The precursor's ion, under the names that programs write it by.
      if (EqualsNoCase(key, "ION") || EqualsNoCase(key, "ADDUCT") || EqualsNoCase(key, "PRECURSORTYPE") ||
          EqualsNoCase(key, "PRECURSOR_TYPE"))
        spectrum_.precursorIon = Text(value);
      Keep(key, value, line);
    }
  }

  void PeakLine(QByteArrayView line, int number) { AddPeak(line, number); }

 private:
  int msLevel_ = 0;
  bool ionMode_ = false;

  void DescribeKeys() override {
    spectrum_.msLevel = msLevel_ ? msLevel_ : (spectrum_.precursorMz ? 2 : 1);
    if (!ionMode_ && spectrum_.precursorCharge)
      spectrum_.polarity = *spectrum_.precursorCharge < 0 ? Polarity::kNegative : Polarity::kPositive;
  }
};

}  // namespace

Expected<ReadSummary> ReadMgf(QIODevice& device, const QString& name, SpectrumHandler& handler) {
  return ReadMgf(device, name, handler, kMostPeaksPerSpectrum);
}

Expected<ReadSummary> ReadMgf(QIODevice& device, const QString& name, SpectrumHandler& handler, std::size_t mostPeaks) {
  MgfPart whole;
  whole.mostPeaks = mostPeaks;
  return ReadMgfPart(device, name, handler, whole);
}

Expected<ReadSummary> ReadMgfPart(QIODevice& device, const QString& name, SpectrumHandler& handler, MgfPart& part) {
  Delivery delivery(handler, SpectrumFormat::kMgf);
  LineReader lines(device, part.firstLine);
  EntryReader<Block> blocks(delivery, name, part.firstIndex, part.mostPeaks);
  const auto counted = [&](auto result) {
    part.blocks = blocks.index() - part.firstIndex;
    part.lines = lines.number() - part.firstLine;
    return result;
  };
  // A block cut short by the next BEGIN IONS or by the end of the file.
  const auto unterminated = [&](const QString& problem) {
    if (blocks.Ask()) blocks->Fault(blocks->firstLine(), problem);
    return blocks.End(lines.number());
  };
  QByteArrayView raw;
  while (lines.Next(raw)) {
    if (delivery.stopped()) return counted(delivery.summary());
    const QByteArrayView line = Trimmed(raw);
    if (line.empty() || IsComment(line)) continue;
    if (EqualsNoCase(line, "BEGIN IONS")) {
      if (blocks.open() && !unterminated(QStringLiteral("BEGIN IONS without END IONS before line %1").arg(lines.number())))
        return counted(delivery.summary());
      blocks.Begin(lines.number());
      continue;
    }
    if (!blocks.open()) continue;  // settings for the whole file, which no field here takes
    if (EqualsNoCase(line, "END IONS")) {
      if (!blocks.End(lines.number())) return counted(delivery.summary());
      continue;
    }
    if (!blocks.wanted()) continue;
    const qsizetype equals = line.indexOf('=');
    if (!StartsLikeNumber(line.front()) && equals > 0) {
      blocks->Key(Trimmed(line.first(equals)), line.sliced(equals + 1), lines.number());
      continue;
    }
    blocks.PeakLine(line, lines.number());
  }
  if (lines.failed()) return DeviceFailure(name, lines);
  if (blocks.open()) {
    // A part that ends where the next block begins leaves its last block
    // cut short by that BEGIN IONS, as the whole file's reading finds it.
    if (part.beginFollows) {
      const int next = lines.number() + 1;
      if (blocks.Ask()) blocks->Fault(blocks->firstLine(), QStringLiteral("BEGIN IONS without END IONS before line %1").arg(next));
      blocks.End(next);
    } else {
      unterminated(QStringLiteral("no END IONS before the end of the file"));
    }
  }
  return counted(delivery.summary());
}

}  // namespace velmora::spectra::detail
