#pragma once

// Features as rows, for velmora-cli features and the run window's export:
// one row per feature under the header
//   feature mz rt rt_start rt_end intensity area fwhm scans snr charge isotopes group ion neutral_mass
// in TSV, CSV or JSON. m/z and masses have 6 decimals, times and FWHM (in
// seconds) 2, the SNR 1; intensity and area 6 significant digits. A charge
// of 0 (not known), a group of 0 and an ion or mass not given are empty
// cells (null in JSON).

#include "feature.h"
#include "spectrum_table.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace velmora::features {

QStringList FeatureColumns();
// The header line of TSV or CSV.
QString FeatureHeader(spectra::TableFormat format);
// One line of TSV or CSV.
QString FeatureRow(const Feature& feature, spectra::TableFormat format);
QJsonObject FeatureJson(const Feature& feature);

// The whole run as JSON: the file, its polarity, the noise level, the
// counts of scans used and skipped, the messages and the features.
QJsonObject FeatureRunJson(const FeatureRun& run);

}  // namespace velmora::features
