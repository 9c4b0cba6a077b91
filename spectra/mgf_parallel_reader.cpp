// MGF on several threads: the calling thread cuts the file into parts at
// BEGIN IONS lines, workers read the parts, and the calling thread hands
// their spectra to the handler in file order. A part is read by a worker
// as if it were a file of its own; the calling thread gives its spectra
// their indices in the whole file. A part with any fault (a bad block, a
// runaway line) is read again on the calling thread, knowing the blocks and
// lines before it, so that every message, every question to the handler and
// every stop is the plain reading's.

#include "text_input.h"

#include "ordered_work.h"
#include "text_reading.h"

#include <QBuffer>

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmora::spectra::detail {
namespace {

// A file whose blocks cannot be told apart by their exact "BEGIN IONS" line
// within 64 parts' bytes (lower case, blanks before it, a block of millions
// of peaks) is read on from there by the plain reading.
constexpr qsizetype kMostParts = 64;

// A part is a stretch of a buffer that several parts share, so that
// cutting the file copies nothing but the end of each read.
struct Part {
  QByteArray buffer;
  qsizetype from = 0;
  qsizetype size = 0;
  bool last = false;
  QByteArray Bytes() const { return QByteArray::fromRawData(buffer.constData() + from, size); }
};

struct ReadPart {
  Part part;  // kept for the second reading of a part with a fault
  bool clean = true;
  std::vector<Spectrum> spectra;  // indexed from 1 within the part
  int blocks = 0;
  int lines = 0;
};

// Keeps the spectra of a part; the first fault ends its reading, since the
// part is read again anyway.
class Keeper : public SpectrumHandler {
 public:
  explicit Keeper(ReadPart& part) : part_(part) {}
  Flow Take(Spectrum spectrum) override {
    part_.spectra.push_back(std::move(spectrum));
    return Flow::kContinue;
  }
  Flow Skip(const Failure&) override {
    part_.clean = false;
    return Flow::kStop;
  }

 private:
  ReadPart& part_;
};

ReadPart ReadOnePart(Part part, const QString& name) {
  ReadPart read;
  QByteArray bytes = part.Bytes();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  Keeper keeper(read);
  MgfPart place;
  place.beginFollows = !part.last;
  const auto summary = ReadMgfPart(buffer, name, keeper, place);
  if (!summary || summary->stopped) read.clean = false;
  read.blocks = place.blocks;
  read.lines = place.lines;
  read.part = std::move(part);
  if (read.clean) read.part.buffer.clear();  // let the buffer go as soon as its parts are read
  return read;
}

// Where the next part begins: a line of exactly "BEGIN IONS" at or after
// from, with its line end in the bytes already read; -1 when there is none.
qsizetype NextCut(QByteArrayView bytes, qsizetype from) {
  static constexpr QByteArrayView kBegin("BEGIN IONS");
  for (qsizetype at = std::max<qsizetype>(from, 1);;) {
    at = bytes.indexOf(kBegin, at);
    if (at < 0) return -1;
    const qsizetype end = at + kBegin.size();
    if (end >= bytes.size()) return -1;
    const char before = bytes[at - 1];
    const char after = bytes[end];
    if ((before == '\n' || before == '\r') && (after == '\n' || after == '\r')) return at;
    at = end;
  }
}

// The rest of a file after the bytes already taken from it.
class Continued : public QIODevice {
 public:
  Continued(QByteArray start, QIODevice& rest) : start_(std::move(start)), rest_(rest) {
    open(QIODevice::ReadOnly);
    setErrorString(rest.errorString());
  }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 size) override {
    if (at_ < start_.size()) {
      const qint64 count = std::min<qint64>(size, start_.size() - at_);
      std::memcpy(data, start_.constData() + at_, static_cast<std::size_t>(count));
      at_ += count;
      return count;
    }
    const qint64 got = rest_.read(data, size);
    if (got < 0) setErrorString(rest_.errorString());
    return got;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray start_;
  qsizetype at_ = 0;
  QIODevice& rest_;
};

class Deliverer {
 public:
  Deliverer(SpectrumHandler& handler, const QString& name) : handler_(handler), name_(name) {
    summary_.format = SpectrumFormat::kMgf;
  }

  bool done() const { return summary_.stopped || failure_.has_value(); }
  int lines() const { return lines_; }
  int blocks() const { return blocks_; }

  void Deliver(ReadPart part) {
    if (done()) return;
    if (!part.clean) return ReadAgain(part);
    for (Spectrum& spectrum : part.spectra) {
      spectrum.index += blocks_;
      if (handler_.ShouldStop()) {
        summary_.stopped = true;
        return;
      }
      // Asked as the plain reading asks: before the peaks are known.
      std::vector<Peak> peaks = std::move(spectrum.peaks);
      spectrum.peaks.clear();
      const bool wanted = handler_.Wants(spectrum);
      if (!wanted) continue;
      spectrum.peaks = std::move(peaks);
      ++summary_.taken;
      if (handler_.Take(std::move(spectrum)) == Flow::kStop) {
        summary_.stopped = true;
        return;
      }
    }
    blocks_ += part.blocks;
    lines_ += part.lines;
  }

  // The plain reading from where the parts stop.
  void ReadRest(QIODevice& rest) {
    MgfPart place{blocks_, lines_, false, 0, 0};
    Merge(ReadMgfPart(rest, name_, handler_, place));
  }

  Expected<ReadSummary> Result() const {
    if (failure_) return *failure_;
    return summary_;
  }

 private:
  SpectrumHandler& handler_;
  const QString& name_;
  ReadSummary summary_;
  std::optional<Failure> failure_;
  int blocks_ = 0;
  int lines_ = 0;

  void ReadAgain(ReadPart& read) {
    QByteArray bytes = read.part.Bytes();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    MgfPart place{blocks_, lines_, !read.part.last, 0, 0};
    Merge(ReadMgfPart(buffer, name_, handler_, place));
    blocks_ += place.blocks;
    lines_ += place.lines;
  }

  void Merge(const Expected<ReadSummary>& read) {
    if (!read) {
      failure_ = read.failure();
      return;
    }
    summary_.taken += read->taken;
    summary_.skipped += read->skipped;
    summary_.stopped = summary_.stopped || read->stopped;
  }
};

}  // namespace

Expected<ReadSummary> ReadMgfInParallel(QIODevice& device, const QString& name, SpectrumHandler& handler, int readers,
                                        qsizetype partBytes) {
  if (readers <= 1) return ReadMgf(device, name, handler);
  partBytes = std::max<qsizetype>(partBytes, 16);
  // Four parts a read, so that one read keeps several workers busy.
  const qint64 readBytes = 4 * partBytes;
  Deliverer deliverer(handler, name);
  OrderedWork<Part, ReadPart> work(
      readers, [&name](Part part) { return ReadOnePart(std::move(part), name); },
      [&deliverer](ReadPart part) { deliverer.Deliver(std::move(part)); });
  // The bytes read and not yet handed over: pending from `start` on.
  QByteArray pending;
  qsizetype start = 0;
  qsizetype searched = 0;  // bytes after start known to hold no cut
  // What is left of pending after its parts, in a buffer of its own, since
  // the parts still share the old one.
  const auto rest = [&] { return pending.sliced(start); };
  for (;;) {
    if (deliverer.done()) break;
    if (start > 0) {
      pending = rest();
      start = 0;
    }
    const qint64 got = ReadMore(device, pending, readBytes);
    if (got <= 0) {
      // The end, or a read error that the plain reading reports from here.
      work.Finish();
      if (!deliverer.done()) {
        if (got < 0) {
          Continued continued(rest(), device);
          deliverer.ReadRest(continued);
        } else if (pending.size() > start) {
          const qsizetype size = pending.size() - start;
          work.Submit(Part{pending, start, size, true});
          work.Finish();
        }
      }
      break;
    }
    while (pending.size() - start >= partBytes) {
      const qsizetype cut = NextCut(pending, start + std::max(searched, partBytes));
      if (cut < 0) break;
      work.Submit(Part{pending, start, cut - start, false});
      start = cut;
      searched = 0;
    }
    searched = std::max<qsizetype>(partBytes, pending.size() - start - qsizetype{16});
    if (pending.size() - start > kMostParts * partBytes) {
      work.Finish();
      if (!deliverer.done()) {
        Continued continued(rest(), device);
        deliverer.ReadRest(continued);
      }
      break;
    }
  }
  work.Finish();
  return deliverer.Result();
}

}  // namespace velmora::spectra::detail
