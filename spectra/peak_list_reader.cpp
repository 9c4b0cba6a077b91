// Plain peak lists as vendor programs copy them: one peak a line, m/z and
// intensity separated by blanks, a TAB, a comma or a semicolon, maybe under
// a header line. The file is one spectrum, so a line that does not read
// refuses the whole file.

#include "text_input.h"

namespace velmora::spectra::detail {

Expected<ReadSummary> ReadPeakList(QIODevice& device, const QString& name, SpectrumHandler& handler) {
  return ReadPeakList(device, name, handler, kMostPeaksPerSpectrum);
}

Expected<ReadSummary> ReadPeakList(QIODevice& device, const QString& name, SpectrumHandler& handler,
                                   std::size_t mostPeaks) {
  Delivery delivery(handler, SpectrumFormat::kPeakList);
  LineReader lines(device);
  Spectrum spectrum;
  spectrum.index = 1;
  bool first = true;
  QByteArrayView raw;
  while (lines.Next(raw)) {
    const QByteArrayView line = Trimmed(raw);
    if (line.empty()) continue;
    QByteArrayView fields[3];
    const int n = SplitFields(line, fields, 3);
    // Only the first line may be a header, and only one that does not start
    // with a number: "m/z<TAB>intensity", "Mass,Intensity".
    if (first) {
      first = false;
      if (!ReadNumber(fields[0]) && !line.startsWith('-')) {
        if (!delivery.Wants(spectrum)) return delivery.summary();
        continue;
      }
      if (!delivery.Wants(spectrum)) return delivery.summary();
    }
    Peak peak;
    // A third column (a relative intensity, a charge) is not read.
    if (const auto problem = ReadPeak(fields[0], n > 1 ? fields[1] : QByteArrayView(), peak))
      return LineFailure(name, spectrum, lines.number(), *problem);
    if (spectrum.peaks.size() == mostPeaks)
      return Failure{QStringLiteral("%1: holds more than %2 peaks, more than any spectrum has")
                         .arg(SpectrumPlace(name, 1, QString()))
                         .arg(mostPeaks),
                     FailureKind::kRefused};
    spectrum.peaks.push_back(peak);
  }
  if (lines.failed()) return DeviceFailure(name, lines);
  if (first && !delivery.Wants(spectrum)) return delivery.summary();
  if (const auto problem = FinishPeaks(spectrum))
    return Failure{QStringLiteral("%1: %2").arg(SpectrumPlace(name, 1, QString()), *problem), FailureKind::kInvalidInput};
  delivery.Take(std::move(spectrum));
  return delivery.summary();
}

}  // namespace velmora::spectra::detail
