// Paste MS: a spectrum copied as text, or a spectrum text file dropped on the
// window, becomes the observed masses in txtAdductIon and the parent-ion
// choices in cbParentMS, with the base peak selected.
#include "table_window.h"

#include "background_work.h"
#include "conversions.h"
#include "desktop_seams.h"
#include "message_box.h"
#include "paste_text_reader.h"
#include "spectrum_chooser.h"
#include "spectrum_reading.h"
#include "text_files.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {
namespace {

// The one local file that a drop carries. Several files, folders, remote
// URLs and text without a file are no spectrum file.
std::optional<QString> DroppedFile(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = mime->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  const QString path = urls.front().toLocalFile();
  if (!QFileInfo(path).isFile()) return std::nullopt;
  return path;
}

// The window only reads the file: a drop is always a copy, so that the
// source never takes it for a move and deletes its file.
bool TakeAsCopy(QDropEvent* event) {
  if (!(event->possibleActions() & Qt::CopyAction)) return false;
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

// The format the file's start shows; unknown when it cannot be read, so that
// the reading of a text gives its message as before.
spectra::SpectrumFormat FileFormat(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return spectra::SpectrumFormat::kUnknown;
  return spectra::DetectFormat(file.read(qsizetype{1} << 16));
}

// The descriptions of a file's spectra, without their peaks.
class Listing : public spectra::SpectrumHandler {
 public:
  explicit Listing(const std::atomic<bool>& stop) : stop_(stop) {}
  bool Wants(const spectra::Spectrum& description) override {
    descriptions.push_back(description);
    return false;
  }
  spectra::Flow Take(spectra::Spectrum) override { return spectra::Flow::kContinue; }
  bool ShouldStop() const override { return stop_; }
  std::vector<spectra::Spectrum> descriptions;

 private:
  const std::atomic<bool>& stop_;
};

// The spectrum of one index, with its peaks, or why it cannot be read.
class OneSpectrum : public spectra::SpectrumHandler {
 public:
  OneSpectrum(int index, const std::atomic<bool>& stop) : index_(index), stop_(stop) {}
  bool Wants(const spectra::Spectrum& description) override { return description.index == index_; }
  spectra::Flow Take(spectra::Spectrum spectrum) override {
    found = std::move(spectrum);
    return spectra::Flow::kStop;
  }
  spectra::Flow Skip(const Failure& failure) override {
    fault = failure;
    return spectra::Flow::kStop;
  }
  bool ShouldStop() const override { return stop_; }
  std::optional<spectra::Spectrum> found;
  std::optional<Failure> fault;

 private:
  int index_;
  const std::atomic<bool>& stop_;
};

}  // namespace

// One reading of a spectrum file off the window's thread; done runs on the
// window's thread when it has ended. Deleting the run asks the reading to
// stop and waits for it, so a window that goes never leaves work behind.
class TableWindow::SpectrumFileRun : public BackgroundWork {
 public:
  SpectrumFileRun(TableWindow* window, std::function<void(const std::atomic<bool>&)> work, std::function<void()> done)
      : BackgroundWork(window) {
    connect(this, &BackgroundWork::finished, this, std::move(done));
    Start([work = std::move(work)](WorkControl& control) { work(control.stopFlag()); });
  }
};

void TableWindow::PasteSpectrum() { ReadSpectrumIntoWindow(ClipboardText(), QString()); }

void TableWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (spectrumFileRun_ || !DroppedFile(event->mimeData()) || !TakeAsCopy(event)) event->ignore();
}

void TableWindow::dropEvent(QDropEvent* event) {
  const std::optional<QString> path = DroppedFile(event->mimeData());
  if (spectrumFileRun_ || !path || !TakeAsCopy(event)) {
    event->ignore();
    return;
  }
  // A spectrum text, and any file that shows no other format, is read as
  // Paste MS reads the clipboard, with its messages.
  const spectra::SpectrumFormat format = FileFormat(*path);
  if (format != spectra::SpectrumFormat::kClipboardText && format != spectra::SpectrumFormat::kUnknown) {
    ReadSpectrumFileIntoWindow(*path);
    return;
  }
  const Expected<QString> text = ReadLocalTextFile(*path);
  if (!text) {
    ShowMessage(this, text.message());
    return;
  }
  ReadSpectrumIntoWindow(*text, *path);
}

void TableWindow::ReadSpectrumIntoWindow(const QString& text, const QString& source) {
  cmdPaste->setEnabled(false);
  // Everything is read and converted before the first change, so a failure
  // leaves the list, the tooltip and the text as they were.
  const Expected<PasteTextReading> reading = ReadPastedSpectrum(text, txtMRI->text(), txtMRII->text(), source);
  if (!reading) {
    ShowMessage(this, reading.message());
    cmdPaste->setEnabled(true);
    return;
  }

  ShowPasteTextReading(*reading);
  cmdPaste->setEnabled(true);
}

void TableWindow::ShowPasteTextReading(const PasteTextReading& reading) {
  // Appending to an empty list makes its first entry current; the selection
  // is set afterwards, or taken away with the edit text.
  cbParentMS->clear();
  cbParentMS->clearEditText();
  cbParentMS->addItems(reading.parentEntries);
  if (reading.selectedEntry) {
    cbParentMS->setCurrentIndex(*reading.selectedEntry);
  } else {
    cbParentMS->setCurrentIndex(-1);
    cbParentMS->clearEditText();
  }
  txtAdductIon->setToolTip(NumberText(reading.entryCount) + QStringLiteral(" adduct ions"));
  txtAdductIon->setText(reading.massListText);
}

void TableWindow::ReadSpectrumFileIntoWindow(const QString& path) {
  cmdPaste->setEnabled(false);
  cmdRefresh->setEnabled(false);  // Go reads the boxes that the reading fills
  auto listing = std::make_shared<Expected<std::vector<spectra::Spectrum>>>(std::vector<spectra::Spectrum>{});
  spectrumFileRun_ = new SpectrumFileRun(
      this,
      [path, listing](const std::atomic<bool>& stop) {
        Listing handler(stop);
        const auto summary = spectra::ReadSpectra(path, handler);
        if (summary) {
          *listing = std::move(handler.descriptions);
        } else {
          *listing = summary.failure();
        }
      },
      [this, path, listing] {
        spectrumFileRun_->deleteLater();
        spectrumFileRun_ = nullptr;
        if (!*listing) return EndSpectrumFileRun(listing->message());
        const std::vector<spectra::Spectrum>& spectra = listing->value();
        if (spectra.empty()) return EndSpectrumFileRun(QStringLiteral("%1: holds no spectrum.").arg(path));
        std::optional<int> row = 0;
        if (spectra.size() > 1) row = ChooseSpectrum(this, path, spectra);
        if (!row) return EndSpectrumFileRun(QString());  // cancelled: nothing changes
        ReadChosenSpectrum(path, spectra[static_cast<std::size_t>(*row)].index);
      });
}

void TableWindow::ReadChosenSpectrum(const QString& path, int index) {
  auto result = std::make_shared<std::optional<Expected<spectra::Spectrum>>>();
  spectrumFileRun_ = new SpectrumFileRun(
      this,
      [path, index, result](const std::atomic<bool>& stop) {
        OneSpectrum handler(index, stop);
        const auto summary = spectra::ReadSpectra(path, handler);
        if (!summary) {
          result->emplace(summary.failure());
        } else if (handler.found) {
          result->emplace(std::move(*handler.found));
        } else {
          result->emplace(handler.fault.value_or(Failure{QStringLiteral("%1: has no spectrum %2.").arg(path).arg(index)}));
        }
      },
      [this, path, result] {
        spectrumFileRun_->deleteLater();
        spectrumFileRun_ = nullptr;
        const Expected<spectra::Spectrum>& spectrum = **result;
        if (!spectrum) return EndSpectrumFileRun(spectrum.message());
        std::vector<FilePeak> peaks;
        peaks.reserve(spectrum->peaks.size());
        for (const spectra::Peak& peak : spectrum->peaks) peaks.push_back(FilePeak{peak.mz, peak.intensity});
        // The thresholds as the boxes hold them now, as Paste MS reads them at its click.
        const Expected<PasteTextReading> reading = ReadSpectrumFilePeaks(
            peaks, txtMRI->text(), txtMRII->text(), spectra::SpectrumPlace(path, spectrum->index, spectrum->title));
        if (!reading) return EndSpectrumFileRun(reading.message());
        ShowPasteTextReading(*reading);
        EndSpectrumFileRun(QString());
      });
}

void TableWindow::EndSpectrumFileRun(const QString& message) {
  // As after Paste MS: the message is up before the buttons come back.
  if (!message.isEmpty()) ShowMessage(this, message);
  cmdRefresh->setEnabled(true);
  cmdPaste->setEnabled(true);
}

}  // namespace velmora
