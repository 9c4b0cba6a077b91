#include "explanation_report.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace velmora::explain {
namespace {

using spectra::FixedDecimals;
using spectra::JoinCells;
using spectra::ReportCell;
using spectra::RoundedDecimals;

QString Intensity(double value) { return QString::number(value, 'g', 10); }

QJsonValue IntensityJson(const Explanation& explanation, std::size_t peak) {
  if (explanation.missingPrecursor == peak) return QJsonValue();
  return explanation.peaks[peak].intensity;
}

QString IntensityCell(const Explanation& explanation, std::size_t peak) {
  return explanation.missingPrecursor == peak ? QString() : Intensity(explanation.peaks[peak].intensity);
}

QJsonObject RowJson(const PeakRow& row, const Explanation& explanation, const IonList& ions) {
  const IonEntry& ion = ions[row.ion];
  QJsonObject object;
  object[u"peak_mz"] = RoundedDecimals(explanation.peaks[row.peak].mz, 6);
  object[u"intensity"] = IntensityJson(explanation, row.peak);
  object[u"ion"] = ion.notation;
  object[u"charge"] = ion.species.charge;
  object[u"isotope"] = row.isotope;
  object[u"theoretical_mz"] = RoundedDecimals(row.theoreticalMz, 6);
  object[u"error_ppm"] = RoundedDecimals(row.errorPpm, 2);
  object[u"error_mda"] = RoundedDecimals(row.errorMilliDalton, 2);
  object[u"fragment_formula"] = QJsonValue();
  object[u"loss"] = QJsonValue();
  return object;
}

QJsonObject FragmentJson(const FragmentRow& row, const Explanation& explanation) {
  QJsonObject object;
  object[u"peak_mz"] = RoundedDecimals(explanation.peaks[row.peak].mz, 6);
  object[u"intensity"] = IntensityJson(explanation, row.peak);
  object[u"ion"] = QJsonValue();
  object[u"charge"] = row.charge;
  object[u"isotope"] = row.isotope;
  object[u"theoretical_mz"] = RoundedDecimals(row.theoreticalMz, 6);
  object[u"error_ppm"] = RoundedDecimals(row.errorPpm, 2);
  object[u"error_mda"] = RoundedDecimals(row.errorMilliDalton, 2);
  object[u"fragment_formula"] = row.formula;
  object[u"loss"] = row.loss.isEmpty() ? QJsonValue() : QJsonValue(row.loss);
  return object;
}

// The ion rows and the fragment rows of a hypothesis, by peak m/z; at one
// peak the ion rows first.
template <class IonRow, class FragmentRowOf>
void ForEachRow(const Hypothesis& hypothesis, IonRow ionRow, FragmentRowOf fragmentRow) {
  std::size_t f = 0;
  for (const PeakRow& row : hypothesis.rows) {
    while (f < hypothesis.fragments.size() && hypothesis.fragments[f].peak < row.peak) fragmentRow(hypothesis.fragments[f++]);
    ionRow(row);
  }
  while (f < hypothesis.fragments.size()) fragmentRow(hypothesis.fragments[f++]);
}

}  // namespace

QString ReportHeader(ReportFormat format, bool compounds, bool formulas) {
  QStringList columns{u"spectrum"_qs, u"rank"_qs, u"neutral_mass"_qs, u"score"_qs, u"peak_mz"_qs, u"intensity"_qs,
                      u"ion"_qs, u"charge"_qs, u"isotope"_qs, u"theoretical_mz"_qs, u"error_ppm"_qs, u"error_mda"_qs,
                      u"fragment_formula"_qs, u"loss"_qs};
  if (compounds) columns.push_back(u"compounds"_qs);
  if (formulas) columns << u"formula"_qs << u"formula_score"_qs;
  return JoinCells(columns, format);
}

QString SpectrumLabel(const QString& file, const spectra::Spectrum& spectrum) {
  return spectrum.title.isEmpty() ? QStringLiteral("%1:%2").arg(file).arg(spectrum.index) : spectrum.title;
}

QStringList ReportRows(const QString& label, const Explanation& explanation, const IonList& ions,
                       ReportFormat format, bool compounds, bool formulas) {
  QStringList rows;
  const QString spectrum = ReportCell(label, format);
  for (const Hypothesis& hypothesis : explanation.hypotheses) {
    const QString rank = QString::number(hypothesis.rank);
    const QString mass = FixedDecimals(hypothesis.neutralMass, 6);
    const QString score = FixedDecimals(hypothesis.score, 4);
    const QString names = ReportCell(hypothesis.compounds.join(u"; "_qs), format);
    QStringList candidates;
    QStringList candidateScores;
    for (const auto& [formula, candidateScore] : hypothesis.formulas) {
      candidates.push_back(formula);
      candidateScores.push_back(FixedDecimals(candidateScore, 3));
    }
    const QString formulaCell = ReportCell(candidates.join(u"; "_qs), format);
    const QString formulaScoreCell = ReportCell(candidateScores.join(u"; "_qs), format);
    const auto add = [&](QStringList fields) {
      if (compounds) fields.push_back(names);
      if (formulas) fields << formulaCell << formulaScoreCell;
      rows.push_back(JoinCells(fields, format));
    };
    ForEachRow(
        hypothesis,
        [&](const PeakRow& row) {
          const IonEntry& ion = ions[row.ion];
          const spectra::Peak& peak = explanation.peaks[row.peak];
          add({spectrum, rank, mass, score, FixedDecimals(peak.mz, 6), IntensityCell(explanation, row.peak),
               ReportCell(ion.notation, format), QString::number(ion.species.charge), QString::number(row.isotope),
               FixedDecimals(row.theoreticalMz, 6), FixedDecimals(row.errorPpm, 2), FixedDecimals(row.errorMilliDalton, 2), QString(),
               QString()});
        },
        [&](const FragmentRow& row) {
          const spectra::Peak& peak = explanation.peaks[row.peak];
          add({spectrum, rank, mass, score, FixedDecimals(peak.mz, 6), IntensityCell(explanation, row.peak), QString(),
               QString::number(row.charge), QString::number(row.isotope), FixedDecimals(row.theoreticalMz, 6),
               FixedDecimals(row.errorPpm, 2), FixedDecimals(row.errorMilliDalton, 2), ReportCell(row.formula, format),
               ReportCell(row.loss, format)});
        });
  }
  return rows;
}

QJsonObject ReportJson(const QString& label, const spectra::Spectrum& spectrum, const Explanation& explanation,
                       const IonList& ions, bool compounds) {
  QJsonObject object;
  object[u"spectrum"] = label;
  object[u"index"] = spectrum.index;
  object[u"title"] = spectrum.title;
  object[u"ms_level"] = spectrum.msLevel;
  object[u"precursor_mz"] = spectrum.precursorMz ? QJsonValue(RoundedDecimals(*spectrum.precursorMz, 6)) : QJsonValue();
  object[u"peaks"] = static_cast<qint64>(explanation.peaks.size());
  object[u"hypothesis_count"] = static_cast<qint64>(explanation.hypothesisCount);
  QJsonArray hypotheses;
  for (const Hypothesis& hypothesis : explanation.hypotheses) {
    QJsonObject entry;
    entry[u"rank"] = hypothesis.rank;
    entry[u"neutral_mass"] = RoundedDecimals(hypothesis.neutralMass, 6);
    entry[u"score"] = RoundedDecimals(hypothesis.score, 4);
    entry[u"explained_peaks"] = hypothesis.explainedPeaks;
    QJsonArray rows;
    ForEachRow(
        hypothesis, [&](const PeakRow& row) { rows.append(RowJson(row, explanation, ions)); },
        [&](const FragmentRow& row) { rows.append(FragmentJson(row, explanation)); });
    entry[u"rows"] = rows;
    if (compounds) entry[u"compounds"] = QJsonArray::fromStringList(hypothesis.compounds);
    QJsonArray alternatives;
    for (const PeakRow& row : hypothesis.alternatives) alternatives.append(RowJson(row, explanation, ions));
    entry[u"alternatives"] = alternatives;
    hypotheses.append(entry);
  }
  object[u"hypotheses"] = hypotheses;
  QJsonArray unexplained;
  for (const std::size_t peak : explanation.unexplained) {
    QJsonObject entry;
    entry[u"mz"] = RoundedDecimals(explanation.peaks[peak].mz, 6);
    entry[u"intensity"] = IntensityJson(explanation, peak);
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
      entry[u"mz"] = RoundedDecimals(chemistry::IonMzOf(neutralMass, ion.species.multimer, ion.deltaMass, ion.species.charge), 6);
      entry[u"prior"] = ion.prior;
      array.append(entry);
    }
    QJsonObject document;
    document[u"neutral_mass"] = RoundedDecimals(neutralMass, 6);
    document[u"ions"] = array;
    return {QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)).trimmed()};
  }
  QStringList lines{JoinCells({u"ion"_qs, u"charge"_qs, u"mz"_qs, u"prior"_qs}, format)};
  for (const IonEntry& ion : ions)
    lines.push_back(JoinCells({ReportCell(ion.notation, format), QString::number(ion.species.charge),
                          FixedDecimals(chemistry::IonMzOf(neutralMass, ion.species.multimer, ion.deltaMass, ion.species.charge), 6),
                          QString::number(ion.prior, 'g', 6)},
                         format));
  return lines;
}

}  // namespace velmora::explain
