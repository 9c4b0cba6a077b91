/*
 * Turns a feature into a line of table text or a JSON object, and a whole run into one JSON
 * document. Both forms round a value by the same rule, so they agree on the digits of a feature.
 * The column list, the row's cells and the JSON keys are separate lists kept in step by hand: a
 * new column has to go into all three, at the same place in the first two.
 */
#include "feature_report.h"

#include <QJsonArray>

#include <cmath>

namespace velmora::features {
namespace {

// Fixed decimals of the rounded value, without a "-0".
QString Fixed(double value, int decimals) {
  // The value is already rounded, so this call only writes it out and pads it with zeros: 300.1 at
  // 2 decimals becomes 300.10.
  return QString::number(spectra::RoundedDecimals(value, decimals), 'f', decimals);
}

QString Significant(double value) { return QString::number(value, 'g', 6); }

double SignificantValue(double value) { return Significant(value).toDouble(); }

}  // namespace

QStringList FeatureColumns() {
  return {QStringLiteral("feature"), QStringLiteral("mz"),      QStringLiteral("rt"),     QStringLiteral("rt_start"),
          QStringLiteral("rt_end"),  QStringLiteral("intensity"), QStringLiteral("area"), QStringLiteral("fwhm"),
          QStringLiteral("scans"),   QStringLiteral("snr"),     QStringLiteral("charge"), QStringLiteral("isotopes"),
          QStringLiteral("group"),   QStringLiteral("ion"),     QStringLiteral("neutral_mass")};
}

QString FeatureHeader(spectra::TableFormat format) {
  return spectra::JoinCells(FeatureColumns(), format);
}

QString FeatureRow(const Feature& f, spectra::TableFormat format) {
  // Cells carry no names, so their order must be that of FeatureColumns. An unknown value still
  // takes its place as an empty string, or the later cells would move under the wrong headers.
  const QStringList cells{QString::number(f.id),
                          Fixed(f.mz, 6),
                          Fixed(f.rt, 2),
                          Fixed(f.rtStart, 2),
                          Fixed(f.rtEnd, 2),
                          Significant(f.intensity),
                          Significant(f.area),
                          Fixed(f.fwhm, 2),
                          QString::number(f.scans),
                          Fixed(f.snr, 1),
                          f.charge == 0 ? QString() : QString::number(f.charge),
                          QString::number(f.isotopes),
                          f.group == 0 ? QString() : QString::number(f.group),
                          spectra::ReportCell(f.ion, format),
                          f.neutralMass ? Fixed(*f.neutralMass, 6) : QString()};
  return spectra::JoinCells(cells, format);
}

QJsonObject FeatureJson(const Feature& f) {
  QJsonObject row;
  row[u"feature"] = f.id;
  row[u"mz"] = spectra::RoundedDecimals(f.mz, 6);
  row[u"rt"] = spectra::RoundedDecimals(f.rt, 2);
  row[u"rt_start"] = spectra::RoundedDecimals(f.rtStart, 2);
  row[u"rt_end"] = spectra::RoundedDecimals(f.rtEnd, 2);
  row[u"intensity"] = SignificantValue(f.intensity);
  row[u"area"] = SignificantValue(f.area);
  row[u"fwhm"] = spectra::RoundedDecimals(f.fwhm, 2);
  row[u"scans"] = f.scans;
  row[u"snr"] = spectra::RoundedDecimals(f.snr, 1);
  // A default QJsonValue is null, so the key stays in the object and a reader finds the same keys
  // for every feature.
  row[u"charge"] = f.charge == 0 ? QJsonValue() : QJsonValue(f.charge);
  row[u"isotopes"] = f.isotopes;
  row[u"group"] = f.group == 0 ? QJsonValue() : QJsonValue(f.group);
  row[u"ion"] = f.ion.isEmpty() ? QJsonValue() : QJsonValue(f.ion);
  row[u"neutral_mass"] = f.neutralMass ? QJsonValue(spectra::RoundedDecimals(*f.neutralMass, 6)) : QJsonValue();
  return row;
}

QJsonObject FeatureRunJson(const FeatureRun& run) {
  QJsonObject document;
  document[u"file"] = run.file;
  document[u"polarity"] = spectra::PolarityText(run.polarity);
  document[u"noise_level"] = SignificantValue(run.noiseLevel);
  document[u"scans"] = static_cast<qint64>(run.scans.size());
  document[u"skipped_scans"] = run.skippedScans;
  QJsonArray messages;
  // Only the text of a failure is written, not its kind.
  for (const Failure& failure : run.skipped) messages.append(failure.message);
  document[u"skipped"] = messages;
  QJsonArray features;
  for (const Feature& feature : run.features) features.append(FeatureJson(feature));
  document[u"features"] = features;
  return document;
}

}  // namespace velmora::features
