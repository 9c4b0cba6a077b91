#pragma once

// What the text readers share: lines from a device in any line-end
// convention, numbers read the same way in every format (a decimal point,
// never the locale's), charges in their written forms, and the hand-over of
// finished spectra to the handler.

#include "expected.h"
#include "spectrum.h"
#include "spectrum_handler.h"
#include "spectrum_reading.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <optional>

namespace velmora::spectra::detail {

// Appends up to `most` bytes read from the device to the buffer, and gives
// what read gave: the count, 0 at the end, below 0 for a read error. A file
// opened on standard input blocks in read until there is data, so 0 means
// its end as for any file.
qint64 ReadMore(QIODevice& device, QByteArray& buffer, qsizetype most);

// Lines without their ends. CR LF, a lone LF and a lone CR each end a line.
class LineReader {
 public:
  // firstLine lines come before the device's start (a part of a file).
  explicit LineReader(QIODevice& device, int firstLine = 0) : device_(device), number_(firstLine) {}
  // The next line, valid until the next call; false at the end of the input
  // or when the device fails (then failed() is true).
  bool Next(QByteArrayView& line);
  int number() const { return number_; }  // of the line last given, from 1
  bool failed() const { return failed_; }
  // The device's error, or the line that grew beyond the line limit.
  QString errorText() const;

 private:
  QIODevice& device_;
  QByteArray buffer_;
  qsizetype start_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
  bool tooLong_ = false;
  int number_;
  bool Fill();
};

QByteArrayView Trimmed(QByteArrayView text);
bool StartsWithNoCase(QByteArrayView text, QByteArrayView prefix);
bool EqualsNoCase(QByteArrayView a, QByteArrayView b);
// Text of the file for a message or a title: UTF-8, trimmed.
QString Text(QByteArrayView bytes);
// The same, quoted in a message: at most its first 100 characters, so that a
// runaway value cannot flood the message.
QString Quoted(QByteArrayView bytes);

// A finite number with a decimal point and an optional exponent; a leading
// '+' is allowed. Nothing else may follow.
std::optional<double> ReadNumber(QByteArrayView text);
std::optional<int> ReadWhole(QByteArrayView text);

// "2+", "+2", "2-", "-2" or "2" (positive): the signed charge. The first of a
// list ("2+ and 3+", "2+,3+") counts. Nothing for 0 or an unreadable text.
std::optional<int> ReadCharge(QByteArrayView text);
// The charge of an ion type such as "[M+H]+", "[M-2H]2-" or "[M]+*".
std::optional<int> IonTypeCharge(QByteArrayView text);
// "positive", "POSITIVE", "pos", "P", "+" and their negative kin.
Polarity ReadPolarity(QByteArrayView text);

// The fields of a peak line: runs of blanks and TABs separate them, and one
// comma or semicolon may stand in such a run. At most maxFields are split
// off; the rest of the line stays in the last.
int SplitFields(QByteArrayView line, QByteArrayView* fields, int maxFields);

// Reads a peak from its fields; a missing intensity means 1. Gives the
// problem in words when it does not read.
std::optional<QString> ReadPeak(QByteArrayView mzText, QByteArrayView intensityText, Peak& peak);

// Sorts the peaks by m/z (a stable sort: equal m/z keep file order). Gives
// the problem when there is no peak, or a number that every reader refuses:
// an m/z that is not a finite number above 0, an intensity, precursor or
// retention time that is not finite.
std::optional<QString> FinishPeaks(Spectrum& spectrum);

// Hands spectra and failures to the handler and counts them.
class Delivery {
 public:
  Delivery(SpectrumHandler& handler, SpectrumFormat format) : handler_(handler) { summary_.format = format; }
  // Each gives false once the handler has stopped the reading.
  bool Take(Spectrum spectrum);
  bool Skip(Failure failure);
  // False also once the handler asks to stop; then stopped() is true.
  bool Wants(const Spectrum& description) {
    if (handler_.ShouldStop()) summary_.stopped = true;
    return !summary_.stopped && handler_.Wants(description);
  }
  bool stopped() const { return summary_.stopped; }
  const ReadSummary& summary() const { return summary_; }

 private:
  SpectrumHandler& handler_;
  ReadSummary summary_;
};

// The message of a line in a spectrum: "<place>, line N: <problem>".
Failure LineFailure(const QString& file, const Spectrum& spectrum, int line, const QString& problem);
Failure DeviceFailure(const QString& file, const LineReader& lines);

// The readers of the text formats, on a device at its start. Each with
// mostPeaks refuses a spectrum of more peaks than that (the one without:
// kMostPeaksPerSpectrum).
Expected<ReadSummary> ReadMgf(QIODevice& device, const QString& name, SpectrumHandler& handler);
Expected<ReadSummary> ReadMgf(QIODevice& device, const QString& name, SpectrumHandler& handler, std::size_t mostPeaks);

// A part of an MGF file that begins at a BEGIN IONS line (or at the file's
// start): the blocks and lines before it, and whether the file goes on with
// a BEGIN IONS after it. Read as the whole file's reading would read these
// lines; blocks and lines give how many it held.
struct MgfPart {
  int firstIndex = 0;
  int firstLine = 0;
  bool beginFollows = false;
  int blocks = 0;
  int lines = 0;
  std::size_t mostPeaks = kMostPeaksPerSpectrum;
};
Expected<ReadSummary> ReadMgfPart(QIODevice& device, const QString& name, SpectrumHandler& handler, MgfPart& part);

// The same read by several threads, the spectra handed to the handler on
// the calling thread in file order, with the very indices, messages and
// stops of the plain reading. A part holds about partBytes: big enough that
// it costs far more to read than to hand over, small enough that the parts
// in flight (four per worker) stay a few megabytes.
inline constexpr qsizetype kMgfPartBytes = qsizetype{256} << 10;
Expected<ReadSummary> ReadMgfInParallel(QIODevice& device, const QString& name, SpectrumHandler& handler, int readers,
                                        qsizetype partBytes = kMgfPartBytes);
Expected<ReadSummary> ReadMsp(QIODevice& device, const QString& name, SpectrumHandler& handler);
Expected<ReadSummary> ReadMsp(QIODevice& device, const QString& name, SpectrumHandler& handler, std::size_t mostPeaks);
Expected<ReadSummary> ReadMassBank(QIODevice& device, const QString& name, SpectrumHandler& handler);
Expected<ReadSummary> ReadMassBank(QIODevice& device, const QString& name, SpectrumHandler& handler,
                                   std::size_t mostPeaks);
Expected<ReadSummary> ReadPeakList(QIODevice& device, const QString& name, SpectrumHandler& handler);
// The same, refusing a list of more than mostPeaks peaks (the one above:
// kMostPeaksPerSpectrum).
Expected<ReadSummary> ReadPeakList(QIODevice& device, const QString& name, SpectrumHandler& handler,
                                   std::size_t mostPeaks);
// The spectrum text of Paste MS, whole, as its one spectrum.
Expected<ReadSummary> ReadSpectrumText(QIODevice& device, const QString& name, SpectrumHandler& handler);
// mzML and mzXML, plain or gzipped, from a file: the field library reads by path.
// Keeps a run read from a stream (a gzipped one inflated) in a temporary
// file and reads it there; a stream named standard input is refused past
// mostStandardInput bytes.
Expected<ReadSummary> ReadRunFromStream(SpectrumFormat format, QIODevice& device, const QString& name,
                                        SpectrumHandler& handler, qint64 mostStandardInput);

// Reads the run at path, named name in messages; watched, when given, is the
// path that must go on naming the file read (path may be a name of the
// reading's own that leads to it).
Expected<ReadSummary> ReadRun(const QString& path, const QString& name, SpectrumFormat format, SpectrumHandler& handler,
                              const QString& watched = QString());

}  // namespace velmora::spectra::detail
