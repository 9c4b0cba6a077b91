#include "spectrum_table.h"

#include <charconv>
#include <cmath>

namespace velmora::spectra {
namespace {

// A TSV cell cannot hold a TAB or a line end, and no escape for them is
// common to the programs that read TSV: they become blanks.
QString TsvCell(const QString& text) {
  QString cell = text;
  for (QChar& c : cell) {
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
  }
  return cell;
}

// RFC 4180: a cell with a comma, a quote or a line end goes in quotes, its
// quotes doubled.
QString CsvCell(const QString& text) {
  if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r')) return text;
  QString cell = text;
  cell.replace(u'"', QStringLiteral("\"\""));
  return u'"' + cell + u'"';
}

QString JsonString(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += u'"';
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'"': out += QStringLiteral("\\\""); break;
      case u'\\': out += QStringLiteral("\\\\"); break;
      case u'\n': out += QStringLiteral("\\n"); break;
      case u'\r': out += QStringLiteral("\\r"); break;
      case u'\t': out += QStringLiteral("\\t"); break;
      default:
        if (c.unicode() < 0x20) {
          out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        } else {
          out += c;
        }
    }
  }
  out += u'"';
  return out;
}

QString Optional(const std::optional<double>& value) { return value ? ShortestNumber(*value) : QString(); }

}  // namespace

QString ReportCell(QString text, TableFormat format) {
  for (QChar& c : text)
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
  if (format == TableFormat::kCsv && (text.contains(u',') || text.contains(u'"')))
    text = u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
  return text;
}

QChar CellSeparator(TableFormat format) { return format == TableFormat::kCsv ? u',' : u'\t'; }

QString JoinCells(const QStringList& cells, TableFormat format) { return cells.join(CellSeparator(format)); }

QString FixedDecimals(double value, int decimals) {
  QString text = QString::number(value, 'f', decimals);
  if (text.startsWith(u'-') && text.count(u'0') == text.size() - 2) text.remove(0, 1);
  return text;
}

double RoundedDecimals(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(value * scale) / scale;
  return rounded == 0 ? 0.0 : rounded;
}

QString ShortestNumber(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

QString ShortestNumber(double value, bool singlePrecision) {
  if (!singlePrecision) return ShortestNumber(value);
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
  return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

QString PolarityText(Polarity polarity) {
  switch (polarity) {
    case Polarity::kPositive: return QStringLiteral("positive");
    case Polarity::kNegative: return QStringLiteral("negative");
    case Polarity::kUnknown: break;
  }
  return QString();
}

QStringList SpectrumTableWriter::SpectrumColumns() {
  return {QStringLiteral("file"),         QStringLiteral("index"),        QStringLiteral("title"),
          QStringLiteral("ms_level"),     QStringLiteral("retention_time"), QStringLiteral("precursor_mz"),
          QStringLiteral("precursor_charge"), QStringLiteral("polarity"), QStringLiteral("peaks")};
}

QStringList SpectrumTableWriter::PeakColumns() {
  return {QStringLiteral("file"), QStringLiteral("index"), QStringLiteral("title"), QStringLiteral("mz"),
          QStringLiteral("intensity")};
}

SpectrumTableWriter::SpectrumTableWriter(TableFormat format, bool peaks, Sink sink)
    : format_(format), peaks_(peaks), sink_(std::move(sink)), columns_(peaks ? PeakColumns() : SpectrumColumns()) {
  switch (format_) {
    case TableFormat::kTsv: sink_(columns_.join(u'\t')); break;
    case TableFormat::kCsv: sink_(columns_.join(u',')); break;
    case TableFormat::kJson: sink_(u"["); break;
  }
}

QString SpectrumTableWriter::Row(const QStringList& cells, const std::vector<bool>& numeric) const {
  if (format_ == TableFormat::kTsv) {
    QStringList out;
    for (const QString& cell : cells) out << TsvCell(cell);
    return out.join(u'\t');
  }
  if (format_ == TableFormat::kCsv) {
    QStringList out;
    for (const QString& cell : cells) out << CsvCell(cell);
    return out.join(u',');
  }
  QString object = QStringLiteral("  {");
  for (qsizetype i = 0; i < cells.size(); ++i) {
    if (i) object += QStringLiteral(", ");
    object += JsonString(columns_[i]) + QStringLiteral(": ");
    const bool number = numeric[static_cast<std::size_t>(i)];
    // JSON has no word for a number that is not finite: it is null, as an
    // unknown one is, so the document always parses.
    const bool notFinite = number && (cells[i] == u"nan" || cells[i] == u"-nan" || cells[i].endsWith(u"inf"));
    if (notFinite || (cells[i].isEmpty() && (number || columns_[i] == u"polarity"))) {
      object += QStringLiteral("null");
    } else {
      object += number ? cells[i] : JsonString(cells[i]);
    }
  }
  object += u'}';
  return object;
}

QStringList SpectrumTableWriter::Lines(const QString& file, const Spectrum& spectrum) const {
  const QString index = QString::number(spectrum.index);
  QStringList lines;
  if (peaks_) {
    static const std::vector<bool> numeric{false, true, false, true, true};
    lines.reserve(static_cast<qsizetype>(spectrum.peaks.size()));
    for (const Peak& peak : spectrum.peaks)
      lines << Row({file, index, spectrum.title, ShortestNumber(peak.mz, spectrum.mzSinglePrecision),
                    ShortestNumber(peak.intensity, spectrum.intensitySinglePrecision)},
                   numeric);
    return lines;
  }
  static const std::vector<bool> numeric{false, true, false, true, true, true, true, false, true};
  lines << Row({file, index, spectrum.title, spectrum.msLevel > 0 ? QString::number(spectrum.msLevel) : QString(),
                Optional(spectrum.retentionTime), Optional(spectrum.precursorMz),
                spectrum.precursorCharge ? QString::number(*spectrum.precursorCharge) : QString(),
                PolarityText(spectrum.polarity), QString::number(spectrum.peaks.size())},
               numeric);
  return lines;
}

namespace {

// The text of ShortestNumber(value, singlePrecision), added to bytes.
void AppendShortest(QByteArray& bytes, double value, bool singlePrecision) {
  char buffer[32];
  const auto result = singlePrecision ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                                      : std::to_chars(buffer, buffer + sizeof buffer, value);
  bytes.append(buffer, result.ptr - buffer);
}

}  // namespace

QByteArray SpectrumTableWriter::Rows(const QString& file, const Spectrum& spectrum) const {
  QByteArray rows;
  if (peaks_ && format_ != TableFormat::kJson) {
    // Every peak row starts with the same cells, and a number needs no
    // quoting in TSV or CSV: the start is made once.
    const char separator = format_ == TableFormat::kTsv ? '\t' : ',';
    static const std::vector<bool> numeric{false, true, false};
    const QByteArray start = Row({file, QString::number(spectrum.index), spectrum.title}, numeric).toUtf8() + separator;
    rows.reserve(static_cast<qsizetype>(spectrum.peaks.size()) * (start.size() + 24));
    for (const Peak& peak : spectrum.peaks) {
      rows += start;
      AppendShortest(rows, peak.mz, spectrum.mzSinglePrecision);
      rows += separator;
      AppendShortest(rows, peak.intensity, spectrum.intensitySinglePrecision);
      rows += '\n';
    }
    return rows;
  }
  for (const QString& line : Lines(file, spectrum)) {
    // Each JSON row comes after the comma that ends the one before it; the
    // first row's is dropped when it is written.
    if (format_ == TableFormat::kJson) rows += ",\n";
    rows += line.toUtf8();
    if (format_ != TableFormat::kJson) rows += '\n';
  }
  return rows;
}

void SpectrumTableWriter::AddRows(QByteArrayView rows, const Utf8Sink& sink) {
  if (rows.isEmpty()) return;
  rowSink_ = sink;
  if (format_ == TableFormat::kJson && !rowsAdded_) rows = rows.sliced(2);
  rowsAdded_ = true;
  sink(rows);
}

void SpectrumTableWriter::Add(const QString& file, const Spectrum& spectrum) {
  for (const QString& line : Lines(file, spectrum)) {
    if (format_ != TableFormat::kJson) {
      sink_(line);
      continue;
    }
    if (!pending_.isEmpty()) sink_(QString(pending_ + u','));
    pending_ = line;
  }
}

void SpectrumTableWriter::Finish() {
  if (finished_) return;
  finished_ = true;
  if (format_ != TableFormat::kJson) return;
  if (rowsAdded_) rowSink_("\n");
  if (!pending_.isEmpty()) sink_(pending_);
  pending_.clear();
  sink_(u"]");
}

}  // namespace velmora::spectra
