#include "peak_export.h"

#include "answer_text.h"
#include "file_replacement.h"

namespace velmora::viewer {
namespace {

QString CsvField(const QString& text) {
  if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
      !text.contains(QLatin1Char('\r')))
    return text;
  QString quoted = text;
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A tab or line break inside a title would shift the columns of a TSV line.
QString TsvField(const QString& text) {
  QString field = text;
  for (QChar& c : field)
    if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
  return field;
}

QString Line(const QStringList& cells, Separator separator) {
  QStringList fields;
  fields.reserve(cells.size());
  for (const QString& cell : cells) fields.append(separator == Separator::kComma ? CsvField(cell) : TsvField(cell));
  return fields.join(separator == Separator::kComma ? QLatin1Char(',') : QLatin1Char('\t')) + QLatin1Char('\n');
}

}  // namespace

QStringList ExportColumns(bool compounds) {
  QStringList columns{QStringLiteral("spectrum"),       QStringLiteral("rank"),      QStringLiteral("neutral_mass"),
                      QStringLiteral("score"),          QStringLiteral("peak_mz"),   QStringLiteral("intensity"),
                      QStringLiteral("ion"),            QStringLiteral("charge"),    QStringLiteral("isotope"),
                      QStringLiteral("theoretical_mz"), QStringLiteral("error_ppm"), QStringLiteral("error_mda"),
                      QStringLiteral("fragment_formula"), QStringLiteral("loss")};
  if (compounds) columns << QStringLiteral("compounds");
  return columns;
}

QStringList ExportCells(const PeakTableModel& model, int row) {
  const Answer& explanation = *model.explanation();
  const spectra::Peak& peak = explanation.spectrum.peaks[static_cast<std::size_t>(model.RowAt(row).peak)];
  const AnswerHypothesis* hypothesis = model.ChosenHypothesis();
  const PeakAnnotation* annotation = model.AnnotationAt(row);
  QStringList cells;
  cells << explanation.spectrumName;
  if (hypothesis) {
    cells << QString::number(hypothesis->rank) << MassText(hypothesis->neutralMass) << ScoreText(hypothesis->score);
  } else {
    cells << QString() << QString() << QString();
  }
  const bool missing = explanation.missingPrecursor == model.RowAt(row).peak;
  cells << MassText(peak.mz) << (missing ? QString() : IntensityText(peak.intensity));
  if (annotation) {
    cells << annotation->ion << QString::number(annotation->charge) << QString::number(annotation->isotope)
          << MassText(annotation->theoreticalMz) << ErrorText(annotation->errorPpm)
          << ErrorText(annotation->errorMda) << annotation->fragment << annotation->loss;
  } else {
    for (int i = 0; i < 8; ++i) cells << QString();
  }
  if (explanation.compoundsNamed) cells << (hypothesis ? hypothesis->compounds.join(QStringLiteral("; ")) : QString());
  return cells;
}

QString PeakRowsText(const PeakTableModel& model, const std::vector<int>& rows, Separator separator) {
  QString text = Line(ExportColumns(model.explanation()->compoundsNamed), separator);
  for (int row : rows) text += Line(ExportCells(model, row), separator);
  return text;
}

Expected<void> WriteTextFile(const QString& path, const QString& text) { return WriteWholeFile(path, text.toUtf8()); }

}  // namespace velmora::viewer
