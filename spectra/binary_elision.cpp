#include "binary_elision.h"

#include <QByteArrayView>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace velmora::spectra::detail {
namespace {

constexpr qsizetype kChunk = 1 << 16;
// Longer than any marker, and than a cvParam element of a scan start time.
constexpr qsizetype kTagLimit = 4096;

const QByteArrayView kSpectrum("<spectrum");
const QByteArrayView kStartTime("\"MS:1000016\"");
const QByteArrayView kBinary("<binary>");
const QByteArrayView kBinaryEnd("</binary>");

// Where marker first stands in text from `from` on, or -1: glibc's memmem,
// several times as fast on these texts as QByteArrayView::indexOf, whose
// Boyer-Moore loop was a fifth of a run's reading.
qsizetype Find(QByteArrayView text, QByteArrayView marker, qsizetype from = 0) {
  if (from >= text.size()) return -1;
  const void* found = ::memmem(text.data() + from, static_cast<std::size_t>(text.size() - from), marker.data(),
                               static_cast<std::size_t>(marker.size()));
  return found ? static_cast<const char*>(found) - text.data() : -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether the element holding the attribute at `at` (up to its '>') has a
// value that reads as a finite number; nothing when the element is not
// complete in `text`.
std::optional<bool> ReadableValue(QByteArrayView text, qsizetype at) {
  const qsizetype close = text.indexOf('>', at);
  if (close < 0) return std::nullopt;
  const QByteArrayView element = text.sliced(at, close - at);
  const qsizetype value = element.indexOf("value=\"");
  if (value < 0) return false;
  const qsizetype start = value + 7;
  const qsizetype end = element.indexOf('"', start);
  if (end < 0) return false;
  bool read = false;
  const double number = QLocale::c().toDouble(QLatin1StringView(element.sliced(start, end - start)), &read);
  return read && std::isfinite(number);
}

}  // namespace

BinaryElisionDevice::BinaryElisionDevice(QIODevice& source) : source_(source) { open(QIODevice::ReadOnly); }

void BinaryElisionDevice::KeepAside() {
  keepAside_ = true;
  key_ = "#" + QByteArray::number(QRandomGenerator::global()->generate64()) + ":";
}

std::optional<QByteArray> BinaryElisionDevice::Elided(QByteArrayView mark) {
  if (!keepAside_ || !mark.startsWith(key_)) return std::nullopt;
  bool read = false;
  const qint64 number = mark.sliced(key_.size()).toByteArray().toLongLong(&read);
  if (!read || number < firstAside_ || number - firstAside_ >= static_cast<qint64>(aside_.size())) return std::nullopt;
  while (firstAside_ < number) {
    aside_.pop_front();
    ++firstAside_;
  }
  QByteArray text = std::move(aside_.front());
  aside_.pop_front();
  ++firstAside_;
  return text;
}

bool BinaryElisionDevice::Fill() {
  if (sourceDone_) return false;
  const qsizetype before = pending_.size();
  pending_.resize(before + kChunk);
  const qint64 read = source_.read(pending_.data() + before, kChunk);
  pending_.resize(before + std::max<qint64>(read, 0));
  if (read < 0) {
    failed_ = true;
    setErrorString(source_.errorString());
  }
  if (read <= 0) sourceDone_ = true;
  return read > 0;
}

void BinaryElisionDevice::Process() {
  // Hands over what is certain; keeps back a tail that may be the start of
  // a marker, until more comes or the source ends.
  qsizetype at = 0;
  // Where each marker next stands in pending_ (-1: nowhere after `at`),
  // found again only once `at` has passed it, so the text is searched once.
  qsizetype nextSpectrum = -2, nextTime = -2, nextBinary = -2;
  const auto next = [this, &at](qsizetype& cached, QByteArrayView marker) {
    if (cached == -2 || (cached >= 0 && cached < at)) cached = Find(pending_, marker, at);
    return cached < 0 ? qsizetype(-1) : cached - at;
  };
  while (at < pending_.size()) {
    const QByteArrayView rest = QByteArrayView(pending_).sliced(at);
    if (skipping_) {
      const qsizetype end = Find(rest, kBinaryEnd);
      if (end < 0) {
        const qsizetype keep = sourceDone_ ? 0 : std::min(rest.size(), kBinaryEnd.size() - 1);
        if (keepAside_) current_.append(rest.first(rest.size() - keep));
        at = pending_.size() - keep;  // the text is dropped, or kept aside
        break;
      }
      skipping_ = false;
      if (keepAside_) {
        current_.append(rest.first(end));
        aside_.push_back(std::move(current_));
        current_.clear();
        ready_.append(key_ + QByteArray::number(nextNumber_++));
      }
      at += end;
      continue;
    }
    const qsizetype spectrum = next(nextSpectrum, kSpectrum);
    const qsizetype time = next(nextTime, kStartTime);
    const qsizetype binary = next(nextBinary, kBinary);
    qsizetype first = rest.size();
    for (const qsizetype found : {spectrum, time, binary})
      if (found >= 0) first = std::min(first, found);
    if (first == rest.size()) {
      const qsizetype keep = sourceDone_ ? 0 : std::min(rest.size(), kStartTime.size() - 1);
      ready_.append(rest.first(rest.size() - keep));
      at = pending_.size() - keep;
      break;
    }
    if (first == spectrum) {
      const qsizetype after = spectrum + kSpectrum.size();
      if (after >= rest.size() && !sourceDone_) {
        ready_.append(rest.first(spectrum));
        at += spectrum;
        break;
      }
      if (after >= rest.size() || IsSpace(rest[after]) || rest[after] == '>') timed_ = false;  // not <spectrumList
      ready_.append(rest.first(after));
      at += after;
    } else if (first == time) {
      const std::optional<bool> readable = ReadableValue(rest, time);
      if (!readable && !sourceDone_ && rest.size() - time < kTagLimit) {
        ready_.append(rest.first(time));
        at += time;
        break;
      }
      if (readable.value_or(false)) timed_ = true;
      ready_.append(rest.first(time + kStartTime.size()));
      at += time + kStartTime.size();
    } else {
      const qsizetype after = binary + kBinary.size();
      ready_.append(rest.first(after));
      at += after;
      skipping_ = timed_;
    }
  }
  pending_.remove(0, at);
}

qint64 BinaryElisionDevice::readData(char* data, qint64 maxSize) {
  while (ready_.isEmpty()) {
    // A source that fails fails the reading, as it would without this device.
    if (sourceDone_ && pending_.isEmpty()) return failed_ ? -1 : 0;
    Fill();
    Process();  // once the source is done, this takes the rest whole
  }
  const qint64 count = std::min<qint64>(maxSize, ready_.size());
  std::copy_n(ready_.constData(), count, data);
  ready_.remove(0, static_cast<qsizetype>(count));
  return count;
}

}  // namespace velmora::spectra::detail
