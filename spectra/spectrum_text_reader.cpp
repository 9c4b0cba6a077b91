// The spectrum text that Paste MS of the table-driven window reads, as one
// spectrum: its data points read by that window's own reader, so that the
// lines and numbers are those it reads, and its name, the line after the
// signature, as the title.

#include "text_input.h"

#include "paste_text_reader.h"
#include "text_reading.h"

#include <QLocale>
#include <QStringView>

#include <algorithm>
#include <cerrno>

namespace velmora::spectra::detail {
namespace {

// A device seen as a source of bytes for the bounded text reader.
class DeviceSource : public ByteSource {
 public:
  explicit DeviceSource(QIODevice& device) : device_(device) {}
  qint64 Read(char* data, qint64 size, int* error) override {
    const qint64 got = device_.read(data, size);
    if (got < 0 && error != nullptr) *error = EIO;
    return got;
  }

 private:
  QIODevice& device_;
};

// The text's name: the line after the signature line, unless the data
// begins there.
QString TextName(QStringView text) {
  const qsizetype first = text.indexOf(u'\n');
  if (first < 0) return QString();
  QStringView line = text.sliced(first + 1);
  const qsizetype end = line.indexOf(u'\n');
  if (end >= 0) line = line.first(end);
  line = line.trimmed();
  if (line.startsWith(u"Data points:", Qt::CaseInsensitive)) return QString();
  return line.toString();
}

}  // namespace

Expected<ReadSummary> ReadSpectrumText(QIODevice& device, const QString& name, SpectrumHandler& handler) {
  Delivery delivery(handler, SpectrumFormat::kClipboardText);
  DeviceSource source(device);
  const Expected<QString> text = ReadBoundedText(source, name);
  if (!text) return text.failure();
  Spectrum spectrum;
  spectrum.index = 1;
  spectrum.title = TextName(*text);
  if (!delivery.Wants(spectrum)) return delivery.summary();
  const auto points = ReadSpectrumTextValues(*text, QLocale());
  if (!points) return Failure{QStringLiteral("%1: %2").arg(name, points.message()), FailureKind::kInvalidInput};
  spectrum.peaks.reserve(points->size());
  for (const SpectrumTextValue& point : *points) spectrum.peaks.push_back(Peak{point.mass, point.intensity});
  // The text's own reader takes any mass; as a spectrum it meets the rule
  // of every other reader (an m/z above 0), and is put in m/z order.
  if (const auto problem = FinishPeaks(spectrum))
    return Failure{QStringLiteral("%1: %2").arg(SpectrumPlace(name, 1, QString()), *problem), FailureKind::kInvalidInput};
  delivery.Take(std::move(spectrum));
  return delivery.summary();
}

}  // namespace velmora::spectra::detail
