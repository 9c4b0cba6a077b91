#pragma once

// A file or standard input that holds spectra, opened once and told apart
// by its start: a spectrum text of Paste MS goes to the clipboard's reader
// exactly as before, every other format to the spectrum library. Standard
// input is read once: its start is replayed before the rest.

#include "expected.h"
#include "spectrum_reading.h"
#include "text_reading.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace velmora::cli {

class OpenedSpectrumSource {
 public:
  // "-" is standard input. Fails as the text readers do: a missing file, a
  // FIFO or device, a read error.
  static Expected<OpenedSpectrumSource> Open(const QString& path);

  const QString& name() const { return name_; }  // as messages name it
  spectra::SpectrumFormat format() const { return format_; }
  // A spectrum text, or anything that shows no other format.
  bool IsText() const {
    return format_ == spectra::SpectrumFormat::kClipboardText || format_ == spectra::SpectrumFormat::kUnknown;
  }

  // The whole text, as ReadLocalTextFile reads it (only once).
  Expected<QString> ReadText();
  // The spectra of any other format (only once), an MGF file by `readers`
  // threads (the handler still called on this thread alone, in file order).
  Expected<spectra::ReadSummary> ReadSpectra(spectra::SpectrumHandler& handler, int readers = 1);

 private:
  QString path_;
  QString name_;
  spectra::SpectrumFormat format_ = spectra::SpectrumFormat::kUnknown;
  std::unique_ptr<ByteSource> source_;
  QByteArray head_;
  bool ended_ = false;  // the source ended within the head
};

}  // namespace velmora::cli
