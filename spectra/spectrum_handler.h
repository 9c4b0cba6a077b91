#pragma once

// What every reader of spectra shares with its callers, below the readers
// and the dispatcher alike: the formats and their names, the handler that
// the spectra stream into, the summary of a reading and the place of a
// spectrum in messages. No reader needs the dispatcher (spectrum_reading.h).

#include "expected.h"
#include "spectrum.h"

#include <QString>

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

// The message prefix of a spectrum: "<file>, spectrum 3 (\"title\")".
QString SpectrumPlace(const QString& file, int index, const QString& title);

}  // namespace velmora::spectra
