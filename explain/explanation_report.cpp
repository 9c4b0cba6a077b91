#include "explanation_report.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace velmora::explain {
namespace {

QString Fixed(double value, int decimals) {
  // Never "-0.00": a rounded zero is written without a sign.
  QString text = QString::number(value, 'f', decimals);
  if (text.startsWith(u'-') && text.count(u'0') == text.size() - 2) text.remove(0, 1);
  return text;
}

double Rounded(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(value * scale) / scale;
  return rounded == 0 ? 0.0 : rounded;
}

QString Intensity(double value) { return QString::number(value, 'g', 10); }

// A table field: TAB and line breaks would split it, so they become blanks;
// in CSV a field with a comma or a quote is quoted.
QString Field(QString text, ReportFormat format) {
  for (QChar& c : text)
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
  if (format == ReportFormat::kCsv && (text.contains(u',') || text.contains(u'"')))
    text = u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
  return text;
}

QString Join(const QStringList& fields, ReportFormat format) {
  return fields.join(format == ReportFormat::kCsv ? u',' : u'\t');
}

QJsonObject RowJson(const PeakRow& row, const Explanation& explanation, const IonList& ions) {
  const IonEntry& ion = ions[row.ion];
  QJsonObject object;
  object[u"peak_mz"] = Rounded(explanation.peaks[row.peak].mz, 6);
  object[u"intensity"] = explanation.peaks[row.peak].intensity;
  object[u"ion"] = ion.notation;
  object[u"charge"] = ion.species.charge;
  object[u"isotope"] = row.isotope;
  object[u"theoretical_mz"] = Rounded(row.theoreticalMz, 6);
  object[u"error_ppm"] = Rounded(row.errorPpm, 2);
  object[u"error_mda"] = Rounded(row.errorMilliDalton, 2);
  return object;
}

}  // namespace

QString ReportHeader(ReportFormat format) {
  return Join({u"spectrum"_qs, u"rank"_qs, u"neutral_mass"_qs, u"score"_qs, u"peak_mz"_qs, u"intensity"_qs,
               u"ion"_qs, u"charge"_qs, u"isotope"_qs, u"theoretical_mz"_qs, u"error_ppm"_qs, u"error_mda"_qs},
              format);
}

QString ReportField(const QString& text, ReportFormat format) { return Field(text, format); }

QString SpectrumLabel(const QString& file, const spectra::Spectrum& spectrum) {
  return spectrum.title.isEmpty() ? QStringLiteral("%1:%2").arg(file).arg(spectrum.index) : spectrum.title;
}

QStringList ReportRows(const QString& label, const Explanation& explanation, const IonList& ions,
                       ReportFormat format) {
  QStringList rows;
  const QString spectrum = Field(label, format);
  for (const Hypothesis& hypothesis : explanation.hypotheses) {
    const QString rank = QString::number(hypothesis.rank);
    const QString mass = Fixed(hypothesis.neutralMass, 6);
    const QString score = Fixed(hypothesis.score, 4);
    for (const PeakRow& row : hypothesis.rows) {
      const IonEntry& ion = ions[row.ion];
      const spectra::Peak& peak = explanation.peaks[row.peak];
      rows.push_back(Join({spectrum, rank, mass, score, Fixed(peak.mz, 6), Intensity(peak.intensity),
                           Field(ion.notation, format), QString::number(ion.species.charge),
                           QString::number(row.isotope), Fixed(row.theoreticalMz, 6), Fixed(row.errorPpm, 2),
                           Fixed(row.errorMilliDalton, 2)},
                          format));
    }
  }
  return rows;
}

QJsonObject ReportJson(const QString& label, const spectra::Spectrum& spectrum, const Explanation& explanation,
                       const IonList& ions) {
  QJsonObject object;
  object[u"spectrum"] = label;
  object[u"index"] = spectrum.index;
  object[u"title"] = spectrum.title;
  object[u"ms_level"] = spectrum.msLevel;
  object[u"precursor_mz"] = spectrum.precursorMz ? QJsonValue(Rounded(*spectrum.precursorMz, 6)) : QJsonValue();
  object[u"peaks"] = static_cast<qint64>(explanation.peaks.size());
  object[u"hypothesis_count"] = static_cast<qint64>(explanation.hypothesisCount);
  QJsonArray hypotheses;
  for (const Hypothesis& hypothesis : explanation.hypotheses) {
    QJsonObject entry;
    entry[u"rank"] = hypothesis.rank;
    entry[u"neutral_mass"] = Rounded(hypothesis.neutralMass, 6);
    entry[u"score"] = Rounded(hypothesis.score, 4);
    entry[u"explained_peaks"] = hypothesis.explainedPeaks;
    QJsonArray rows;
    for (const PeakRow& row : hypothesis.rows) rows.append(RowJson(row, explanation, ions));
    entry[u"rows"] = rows;
    QJsonArray alternatives;
    for (const PeakRow& row : hypothesis.alternatives) alternatives.append(RowJson(row, explanation, ions));
    entry[u"alternatives"] = alternatives;
    hypotheses.append(entry);
  }
  object[u"hypotheses"] = hypotheses;
  QJsonArray unexplained;
  for (const std::size_t peak : explanation.unexplained) {
    QJsonObject entry;
    entry[u"mz"] = Rounded(explanation.peaks[peak].mz, 6);
    entry[u"intensity"] = explanation.peaks[peak].intensity;
    unexplained.append(entry);
  }
  object[u"unexplained"] = unexplained;
  return object;
}

QStringList IonTable(const IonList& ions, double neutralMass, ReportFormat format) {
  if (format == ReportFormat::kJson) {
    QJsonArray array;
    for (const IonEntry& ion : ions) {
      QJsonObject entry;
      entry[u"ion"] = ion.notation;
      entry[u"charge"] = ion.species.charge;
      entry[u"mz"] = Rounded(chemistry::IonMzOf(neutralMass, ion.species.multimer, ion.deltaMass, ion.species.charge), 6);
      entry[u"prior"] = ion.prior;
      array.append(entry);
    }
    QJsonObject document;
    document[u"neutral_mass"] = Rounded(neutralMass, 6);
    document[u"ions"] = array;
    return {QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)).trimmed()};
  }
  QStringList lines{Join({u"ion"_qs, u"charge"_qs, u"mz"_qs, u"prior"_qs}, format)};
  for (const IonEntry& ion : ions)
    lines.push_back(Join({Field(ion.notation, format), QString::number(ion.species.charge),
                          Fixed(chemistry::IonMzOf(neutralMass, ion.species.multimer, ion.deltaMass, ion.species.charge), 6),
                          QString::number(ion.prior, 'g', 6)},
                         format));
  return lines;
}

}  // namespace velmora::explain
