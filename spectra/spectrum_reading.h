#pragma once

// Reading spectra from the field's files. Every reader streams: it hands one
// spectrum at a time to a handler, so a run of any length is read in bounded
// memory, and a handler that has what it needs stops the reading.

#include "expected.h"
#include "spectrum.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <optional>
#include <vector>

namespace velmora::spectra {

enum class SpectrumFormat {
  kUnknown,
  kMgf,
  kMsp,
  kMassBank,
  kPeakList,
  kMzMl,
  kMzXml,
  // The text that Paste MS reads; the table-driven calculator's own reader
  // takes it, so that its masses stay exactly as they are.
  kClipboardText,
};

// "MGF", "MSP", "MassBank record", "peak list", "mzML", "mzXML", "clipboard text".
QString FormatName(SpectrumFormat format);

// The format that the first bytes of a file show (a gzip stream is looked
// into). Content decides, never the file name.
SpectrumFormat DetectFormat(QByteArrayView head);

enum class Flow { kContinue, kStop };

class SpectrumHandler {
 public:
  virtual ~SpectrumHandler() = default;
  // Asked with what is known of a spectrum before its peaks are decoded
  // (its peaks are still empty); false passes over it without decoding them.
  virtual bool Wants(const Spectrum& description) {
    (void)description;
    return true;
  }
  virtual Flow Take(Spectrum spectrum) = 0;
  // A spectrum that could not be read; the message names the file, the
  // spectrum and the line or element. The reading goes on with the next one.
  virtual Flow Skip(const Failure& failure) {
    (void)failure;
    return Flow::kContinue;
  }
  // Asked before every spectrum: true ends the reading there (a window that
  // closes while a long run is being listed).
  virtual bool ShouldStop() const { return false; }
};

struct ReadSummary {
  SpectrumFormat format = SpectrumFormat::kUnknown;
  int taken = 0;    // spectra given to Take
  int skipped = 0;  // spectra given to Skip
  bool stopped = false;  // the handler stopped the reading early
};

// The file's spectra, in file order. "-" is standard input. A failure is a
// fault of the whole file (it cannot be opened, it is not a spectrum file,
// it ends in the middle, its one spectrum is bad); a bad spectrum among
// others is handed to Skip and counted instead. With readers above 1 an MGF
// file is read by that many threads; the handler is still called on the
// calling thread alone, in file order, with the same spectra and messages.
Expected<ReadSummary> ReadSpectra(const QString& path, SpectrumHandler& handler, int readers = 1);

// The same from an open device; name stands for it in the messages.
Expected<ReadSummary> ReadSpectra(QIODevice& device, const QString& name, SpectrumHandler& handler, int readers = 1);

// Which spectrum of a file: by its index (counting from 1) or its title.
struct SpectrumSelector {
  std::optional<int> index;
  QString title;

  // A whole number above 0 picks by index, any other text by title.
  static SpectrumSelector FromText(const QString& text);
  bool Matches(const Spectrum& spectrum) const;
  QString Describe() const;  // "spectrum 3" or "spectrum \"title\""
};

// One spectrum, without decoding the peaks of the others; the failure says
// when the file has none that matches.
Expected<Spectrum> ReadSpectrum(const QString& path, const SpectrumSelector& which);

// Every readable spectrum of a file, and the messages of those skipped.
struct SpectrumList {
  SpectrumFormat format = SpectrumFormat::kUnknown;
  std::vector<Spectrum> spectra;
  std::vector<Failure> skipped;
};
Expected<SpectrumList> ReadAllSpectra(const QString& path);

// The message prefix of a spectrum: "<file>, spectrum 3 (\"title\")".
QString SpectrumPlace(const QString& file, int index, const QString& title);

}  // namespace velmora::spectra
