#include "spectrum_sources.h"

#include "byte_source_device.h"
#include "message_texts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velmora::cli {
namespace {

// Enough of the start to tell a spectrum text from the other formats.
constexpr qsizetype kHeadBytes = qsizetype{1} << 16;

// The bytes read to tell the format, then the rest of the source, unless
// the source ended within them: a terminal is not read again after the
// Ctrl-D that ended it.
class ReplaySource : public ByteSource {
 public:
  ReplaySource(QByteArray head, ByteSource& rest, bool ended) : head_(std::move(head)), rest_(rest), ended_(ended) {}
  qint64 Read(char* data, qint64 size, int* error) override {
    if (at_ < head_.size()) {
      const qint64 count = std::min<qint64>(size, head_.size() - at_);
      std::memcpy(data, head_.constData() + at_, static_cast<std::size_t>(count));
      at_ += count;
      return count;
    }
    if (ended_) return 0;
    const qint64 got = rest_.Read(data, size, error);
    ended_ = got == 0;
    return got;
  }

 private:
  QByteArray head_;
  qsizetype at_ = 0;
  ByteSource& rest_;
  bool ended_;
};

Failure ReadError(const QString& name, int error) {
  return Failure{FileReadFailureMessage(name, QString::fromLocal8Bit(std::strerror(error))), FailureKind::kInputOutput};
}

}  // namespace

Expected<OpenedSpectrumSource> OpenedSpectrumSource::Open(const QString& path) {
  OpenedSpectrumSource opened;
  opened.path_ = path;
  opened.name_ = TextSourceName(path);
  auto source = OpenTextSource(path);
  if (!source) return source.failure();
  opened.source_ = std::move(*source);
  QByteArray head(kHeadBytes, Qt::Uninitialized);
  qsizetype filled = 0;
  while (filled < head.size()) {
    int error = 0;
    const qint64 got = opened.source_->Read(head.data() + filled, head.size() - filled, &error);
    if (got < 0) return ReadError(opened.name_, error);
    if (got == 0) {
      opened.ended_ = true;
      break;
    }
    filled += got;
  }
  head.resize(filled);
  opened.head_ = std::move(head);
  opened.format_ = spectra::DetectFormat(opened.head_);
  return opened;
}

Expected<QString> OpenedSpectrumSource::ReadText() {
  ReplaySource replay(std::move(head_), *source_, ended_);
  return ReadBoundedText(replay, name_);
}

Expected<spectra::ReadSummary> OpenedSpectrumSource::ReadSpectra(spectra::SpectrumHandler& handler, int readers) {
  if (path_ != u"-") return spectra::ReadSpectra(path_, handler, readers);
  // Standard input goes to the spectrum library as it comes, its start
  // replayed: the library keeps only a run in a file, once.
  ReplaySource replay(std::move(head_), *source_, ended_);
  ByteSourceDevice stream(replay);
  return spectra::ReadSpectra(stream, name_, handler, readers);
}

}  // namespace velmora::cli
