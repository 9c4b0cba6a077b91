#include "text_input.h"

#include "message_texts.h"
#include "text_reading.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace velmora::spectra::detail {
namespace {

constexpr qsizetype kChunk = qsizetype{1} << 16;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

qint64 ReadMore(QIODevice& device, QByteArray& buffer, qsizetype most) {
  const qsizetype old = buffer.size();
  buffer.resize(old + most);
  const qint64 got = device.read(buffer.data() + old, most);
  buffer.resize(old + std::max<qint64>(got, 0));
  return got;
}

bool LineReader::Fill() {
  if (atEnd_) return false;
  if (start_ > 0) {
    buffer_.remove(0, start_);
    start_ = 0;
  }
  const qint64 got = ReadMore(device_, buffer_, kChunk);
  if (got <= 0) {
    failed_ = got < 0;
    atEnd_ = true;
    return false;
  }
  return true;
}

bool LineReader::Next(QByteArrayView& line) {
  if (failed_) return false;
  qsizetype known = 0;  // bytes after start_ known to hold no line end
  for (;;) {
    const char* data = buffer_.constData();
    const qsizetype size = buffer_.size();
    qsizetype i = start_ + known;
    while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
    // A CR at the end of the buffer may be the first half of a CR LF.
    const bool maybeHalf = i + 1 == size && data[i] == '\r' && !atEnd_;
    // A runaway line (a file of one gigabyte line) ends the reading instead
    // of taking all memory.
    if (i - start_ > kMostLineCharacters) {
      failed_ = tooLong_ = true;
      return false;
    }
    if (i < size && !maybeHalf) {
      line = QByteArrayView(data + start_, i - start_);
      qsizetype next = i + 1;
      if (data[i] == '\r' && next < size && data[next] == '\n') ++next;
      start_ = next;
      ++number_;
      return true;
    }
    known = i - start_;
    if (!Fill()) {
      if (failed_) return false;
      if (maybeHalf) continue;  // now at the end: the CR ends the last line
      if (start_ < buffer_.size()) {  // a last line without an end
        line = QByteArrayView(buffer_.constData() + start_, buffer_.size() - start_);
        start_ = buffer_.size();
        ++number_;
        return true;
      }
      return false;
    }
  }
}

QString Quoted(QByteArrayView bytes) { return Excerpt(Text(bytes)); }

QString LineReader::errorText() const {
  if (tooLong_) {
    return QStringLiteral("line %1 is longer than %2 bytes, the most that a line may hold")
        .arg(number_ + 1)
        .arg(kMostLineCharacters);
  }
  return device_.errorString();
}

QByteArrayView Trimmed(QByteArrayView text) {
  qsizetype b = 0;
  qsizetype e = text.size();
  while (b < e && (IsBlank(text[b]) || text[b] == '\n' || text[b] == '\r')) ++b;
  while (e > b && (IsBlank(text[e - 1]) || text[e - 1] == '\n' || text[e - 1] == '\r')) --e;
  return text.sliced(b, e - b);
}

bool StartsWithNoCase(QByteArrayView text, QByteArrayView prefix) {
  if (text.size() < prefix.size()) return false;
  for (qsizetype i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

bool EqualsNoCase(QByteArrayView a, QByteArrayView b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

QString Text(QByteArrayView bytes) { return QString::fromUtf8(Trimmed(bytes)); }

std::optional<double> ReadNumber(QByteArrayView text) {
  text = Trimmed(text);
  if (!text.empty() && text[0] == '+') text = text.sliced(1);
  if (text.empty() || text[0] == '+') return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> ReadWhole(QByteArrayView text) {
  text = Trimmed(text);
  if (!text.empty() && text[0] == '+') text = text.sliced(1);
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<int> ReadCharge(QByteArrayView text) {
  text = Trimmed(text);
  // The first charge of a list.
  qsizetype cut = 0;
  while (cut < text.size() && text[cut] != ',' && text[cut] != ' ' && text[cut] != '\t') ++cut;
  text = text.first(cut);
  if (text.empty()) return std::nullopt;
  int sign = 1;
  if (text.back() == '+' || text.back() == '-') {
    sign = text.back() == '-' ? -1 : 1;
    text.chop(1);
  } else if (text.front() == '+' || text.front() == '-') {
    sign = text.front() == '-' ? -1 : 1;
    text = text.sliced(1);
  }
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  const auto count = ReadWhole(text);
  if (!count || *count <= 0) return std::nullopt;
  return sign * *count;
}

std::optional<int> IonTypeCharge(QByteArrayView text) {
  text = Trimmed(text);
  const qsizetype close = text.lastIndexOf(']');
  if (close < 0) return std::nullopt;
  QByteArrayView rest = text.sliced(close + 1);
  while (!rest.empty() && (rest.back() == '*' || IsBlank(rest.back()))) rest.chop(1);
  if (rest.empty()) return std::nullopt;
  if (rest == "+" || rest == "-") return rest == "-" ? -1 : 1;
  return ReadCharge(rest);
}

Polarity ReadPolarity(QByteArrayView text) {
  text = Trimmed(text);
  if (text == "+" || EqualsNoCase(text, "p") || StartsWithNoCase(text, "pos")) return Polarity::kPositive;
  if (text == "-" || EqualsNoCase(text, "n") || StartsWithNoCase(text, "neg")) return Polarity::kNegative;
  return Polarity::kUnknown;
}

int SplitFields(QByteArrayView line, QByteArrayView* fields, int maxFields) {
  qsizetype i = 0;
  const qsizetype n = line.size();
  while (i < n && IsBlank(line[i])) ++i;
  int count = 0;
  while (i < n && count < maxFields) {
    if (count == maxFields - 1) {
      fields[count++] = Trimmed(line.sliced(i));
      break;
    }
    const qsizetype begin = i;
    while (i < n && !IsBlank(line[i]) && line[i] != ',' && line[i] != ';') ++i;
    fields[count++] = line.sliced(begin, i - begin);
    // The separator: blanks with at most one comma or semicolon among them.
    bool mark = false;
    while (i < n && (IsBlank(line[i]) || (!mark && (line[i] == ',' || line[i] == ';')))) {
      if (line[i] == ',' || line[i] == ';') mark = true;
      ++i;
    }
    if (mark && i == n) fields[count++] = QByteArrayView();  // "100," leaves an empty second field
  }
  return count;
}

std::optional<QString> ReadPeak(QByteArrayView mzText, QByteArrayView intensityText, Peak& peak) {
  const auto mz = ReadNumber(mzText);
  if (!mz) return QStringLiteral("m/z \"%1\" is not a number").arg(Quoted(mzText));
  if (!(*mz > 0)) return QStringLiteral("m/z %1 is not above 0").arg(Text(mzText));
  double intensity = 1;
  if (!Trimmed(intensityText).empty()) {
    const auto read = ReadNumber(intensityText);
    if (!read) return QStringLiteral("intensity \"%1\" is not a number").arg(Quoted(intensityText));
    intensity = *read;
  }
  peak = Peak{*mz, intensity};
  return std::nullopt;
}

std::optional<QString> FinishPeaks(Spectrum& spectrum) {
  if (spectrum.peaks.empty()) return QStringLiteral("the spectrum has no peaks");
  // The text readers refuse such numbers on their line; a run's binary
  // arrays and attributes can hold any double, and meet the same rule here.
  for (const Peak& peak : spectrum.peaks) {
    if (!std::isfinite(peak.mz) || !(peak.mz > 0))
      return QStringLiteral("a peak's m/z %1 is not a number above 0").arg(peak.mz);
    if (!std::isfinite(peak.intensity))
      return QStringLiteral("the intensity %1 at m/z %2 is not a finite number").arg(peak.intensity).arg(peak.mz);
  }
  if (spectrum.precursorMz && (!std::isfinite(*spectrum.precursorMz) || !(*spectrum.precursorMz > 0)))
    return QStringLiteral("the precursor m/z %1 is not a number above 0").arg(*spectrum.precursorMz);
  if (spectrum.precursorIntensity && !std::isfinite(*spectrum.precursorIntensity))
    return QStringLiteral("the precursor intensity %1 is not a finite number").arg(*spectrum.precursorIntensity);
  if (spectrum.retentionTime && !std::isfinite(*spectrum.retentionTime))
    return QStringLiteral("the retention time %1 is not a finite number").arg(*spectrum.retentionTime);
  const auto byMz = [](const Peak& a, const Peak& b) { return a.mz < b.mz; };
  if (!std::is_sorted(spectrum.peaks.begin(), spectrum.peaks.end(), byMz))
    std::stable_sort(spectrum.peaks.begin(), spectrum.peaks.end(), byMz);
  return std::nullopt;
}

bool Delivery::Take(Spectrum spectrum) {
  ++summary_.taken;
  if (handler_.Take(std::move(spectrum)) == Flow::kStop) summary_.stopped = true;
  return !summary_.stopped;
}

bool Delivery::Skip(Failure failure) {
  ++summary_.skipped;
  if (handler_.Skip(failure) == Flow::kStop) summary_.stopped = true;
  return !summary_.stopped;
}

Failure LineFailure(const QString& file, const Spectrum& spectrum, int line, const QString& problem) {
  return Failure{QStringLiteral("%1, line %2: %3").arg(SpectrumPlace(file, spectrum.index, spectrum.title)).arg(line).arg(problem),
                 FailureKind::kInvalidInput};
}

Failure DeviceFailure(const QString& file, const LineReader& lines) {
  return Failure{QStringLiteral("%1: reading stopped after line %2: %3").arg(file).arg(lines.number()).arg(lines.errorText()),
                 FailureKind::kInputOutput};
}

}  // namespace velmora::spectra::detail
