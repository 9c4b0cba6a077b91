#include "formula_report.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace velmora::formula {
namespace {

QString Fixed(double value, int decimals) {
  // -0.000 reads as a sign where there is none.
  const QString text = QString::number(value, 'f', decimals);
  return text.startsWith(u'-') && text.mid(1).count(u'0') == text.size() - 2 ? text.mid(1) : text;
}

// A CSV field with a comma or a quote is quoted; only names can hold them.
QString CsvField(QString text) {
  if (text.contains(u',') || text.contains(u'"')) text = u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
  return text;
}

QStringList Cells(const FormulaCandidate& c, const CandidateExtras& extras, ReportFormat format) {
  QStringList cells{QString::number(c.rank),
                    c.formula,
                    Fixed(c.mass, 6),
                    Fixed(c.errorPpm, 3),
                    Fixed(c.errorMilliDalton, 3),
                    Fixed(c.rdbe, 1),
                    c.isotopeScore ? Fixed(*c.isotopeScore, 3) : QString(),
                    Fixed(c.score, 3)};
  if (extras.fragments) {
    cells.push_back(c.fragmentScore ? Fixed(*c.fragmentScore, 3) : QString());
    cells.push_back(c.explainedShare ? Fixed(*c.explainedShare, 3) : QString());
  }
  if (extras.compounds) {
    QString names = c.compounds.join(QStringLiteral("; "));
    names.replace(u'\t', u' ');
    cells.push_back(format == ReportFormat::kCsv ? CsvField(names) : names);
  }
  return cells;
}

// A value as printed in the rows, so that JSON and TSV agree to the digit.
double Rounded(double value, int decimals) { return Fixed(value, decimals).toDouble(); }

}  // namespace

QStringList CandidateColumns() {
  return {QStringLiteral("rank"),      QStringLiteral("formula"), QStringLiteral("mass"),
          QStringLiteral("error_ppm"), QStringLiteral("error_mda"), QStringLiteral("rdbe"),
          QStringLiteral("isotope_score"), QStringLiteral("score")};
}

QStringList CandidateColumns(const CandidateExtras& extras) {
  QStringList columns = CandidateColumns();
  if (extras.fragments) columns << QStringLiteral("fragment_score") << QStringLiteral("explained");
  if (extras.compounds) columns << QStringLiteral("compounds");
  return columns;
}

QJsonArray CandidatesJson(const std::vector<FormulaCandidate>& candidates, const CandidateExtras& extras) {
  QJsonArray array;
  for (const FormulaCandidate& c : candidates) {
    QJsonObject row;
    row[u"rank"] = c.rank;
    row[u"formula"] = c.formula;
    row[u"mass"] = Rounded(c.mass, 6);
    row[u"error_ppm"] = Rounded(c.errorPpm, 3);
    row[u"error_mda"] = Rounded(c.errorMilliDalton, 3);
    row[u"rdbe"] = Rounded(c.rdbe, 1);
    row[u"isotope_score"] = c.isotopeScore ? QJsonValue(Rounded(*c.isotopeScore, 3)) : QJsonValue();
    row[u"score"] = Rounded(c.score, 3);
    if (extras.fragments) {
      row[u"fragment_score"] = c.fragmentScore ? QJsonValue(Rounded(*c.fragmentScore, 3)) : QJsonValue();
      row[u"explained"] = c.explainedShare ? QJsonValue(Rounded(*c.explainedShare, 3)) : QJsonValue();
    }
    if (extras.compounds) row[u"compounds"] = QJsonArray::fromStringList(c.compounds);
    array.append(row);
  }
  return array;
}

QStringList CandidateReport(const std::vector<FormulaCandidate>& candidates, ReportFormat format,
                            const QJsonObject& about, const CandidateExtras& extras) {
  if (format == ReportFormat::kJson) {
    QJsonObject document = about;
    document[u"candidates"] = CandidatesJson(candidates, extras);
    QString text = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
    if (text.endsWith(u'\n')) text.chop(1);
    return text.split(u'\n');
  }
  // Only the names of compounds can hold a comma or a quote.
  const QChar separator = format == ReportFormat::kTsv ? QChar(u'\t') : QChar(u',');
  QStringList lines{CandidateColumns(extras).join(separator)};
  for (const FormulaCandidate& candidate : candidates) lines.append(Cells(candidate, extras, format).join(separator));
  return lines;
}

}  // namespace velmora::formula
