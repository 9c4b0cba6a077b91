#pragma once

// Spectra as a table, for scripts and for conversion to other programs: one
// row per spectrum, or one row per peak, as TSV, CSV or JSON. Numbers are
// written in the shortest form that reads back to the same double; an
// unknown field is an empty cell (null in JSON).

#include "spectrum.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace velmora::spectra {

enum class TableFormat { kTsv, kCsv, kJson };

// The shortest decimal text that reads back to the same double.
QString ShortestNumber(double value);
// The shortest text that reads back as the same value of the type it was
// stored in: 104.07046 for the float nearest 104.07046, not its 17 digits.
QString ShortestNumber(double value, bool singlePrecision);

// ---- the cells of the report tables (explanations, features, groups) ----

// A text as one cell of a report row: TAB and line breaks would split it,
// so they become blanks; in CSV a cell with a comma or a quote is quoted,
// its quotes doubled.
QString ReportCell(QString text, TableFormat format);
// What parts the cells of a row: "," in CSV, TAB otherwise.
QChar CellSeparator(TableFormat format);
// The cells joined into a row by it.
QString JoinCells(const QStringList& cells, TableFormat format);
// Fixed decimals; a value that rounds to zero has no sign ("0.00", never
// "-0.00").
QString FixedDecimals(double value, int decimals);
// The value rounded to the decimals, zero without its sign, for a JSON
// number that agrees with the TSV cell.
double RoundedDecimals(double value, int decimals);

// "positive", "negative" or empty.
QString PolarityText(Polarity polarity);

// Writes the header at construction and one row per Add; Finish closes the
// JSON array. Lines go to the sink without their line ends.
class SpectrumTableWriter {
 public:
  using Sink = std::function<void(QStringView line)>;
  SpectrumTableWriter(TableFormat format, bool peaks, Sink sink);

  // The spectrum, or with peaks each of its peaks, under the file's name.
  void Add(const QString& file, const Spectrum& spectrum);
  void Finish();

  // The same in two steps, for a batch on many threads: Rows makes the
  // rows of one spectrum as UTF-8 (it may run on any thread, alongside
  // others; the rows of several spectra may be joined end to end), and
  // AddRows writes rows so made to the UTF-8 sink, in the order they are to
  // appear. A writer takes its rows by Add or by AddRows, not both.
  using Utf8Sink = std::function<void(QByteArrayView bytes)>;
  QByteArray Rows(const QString& file, const Spectrum& spectrum) const;
  void AddRows(QByteArrayView rows, const Utf8Sink& sink);

  static QStringList SpectrumColumns();
  static QStringList PeakColumns();

 private:
  TableFormat format_;
  bool peaks_;
  Sink sink_;
  QStringList columns_;
  QString pending_;  // a JSON row waits to learn whether a comma follows it
  bool finished_ = false;
  Utf8Sink rowSink_;       // of AddRows
  bool rowsAdded_ = false; // by AddRows
  QStringList Lines(const QString& file, const Spectrum& spectrum) const;
  QString Row(const QStringList& cells, const std::vector<bool>& numeric) const;
};

}  // namespace velmora::spectra
