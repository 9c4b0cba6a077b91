/*
 * Checks the exact text of the header, of table rows and of the JSON for a feature. The row and
 * JSON tests start from the feature that Caffeine builds and change it where they need other
 * values, so an edit there shifts their expected strings too.
 */
#include "feature_report.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace velmora::features {
namespace {

Feature Caffeine() {
  Feature f;
  f.id = 3;
  f.mz = 195.0876523;
  f.rt = 312.4449;
  f.rtStart = 300.1;
  f.rtEnd = 330.25;
  f.intensity = 1234567.8;
  f.area = 8765432.1;
  f.fwhm = 6.006;
  f.scans = 61;
  f.snr = 1234.56;
  f.charge = 1;
  f.isotopes = 3;
  return f;
}

TEST(FeatureReport, HeaderNamesTheColumnsInOrder) {
  EXPECT_EQ(FeatureHeader(spectra::TableFormat::kTsv).toStdString(),
            "feature\tmz\trt\trt_start\trt_end\tintensity\tarea\tfwhm\tscans\tsnr\tcharge\tisotopes\tgroup\tion\tneutral_mass");
  EXPECT_EQ(FeatureHeader(spectra::TableFormat::kCsv).toStdString(),
            "feature,mz,rt,rt_start,rt_end,intensity,area,fwhm,scans,snr,charge,isotopes,group,ion,neutral_mass");
}

TEST(FeatureReport, RowLeavesTheGroupEmptyUntilItIsKnown) {
  EXPECT_EQ(FeatureRow(Caffeine(), spectra::TableFormat::kTsv).toStdString(),
            "3\t195.087652\t312.44\t300.10\t330.25\t1.23457e+06\t8.76543e+06\t6.01\t61\t1234.6\t1\t3\t\t\t");
}

TEST(FeatureReport, RowOfAGroupedFeature) {
  Feature f = Caffeine();
  f.charge = 0;
  f.group = 7;
  f.ion = "[M+Na]+";
  f.neutralMass = 194.0803756;
  EXPECT_EQ(FeatureRow(f, spectra::TableFormat::kCsv).toStdString(),
            "3,195.087652,312.44,300.10,330.25,1.23457e+06,8.76543e+06,6.01,61,1234.6,,3,7,[M+Na]+,194.080376");
}

TEST(FeatureReport, JsonHoldsNullsForWhatIsNotKnown) {
  const QByteArray json = QJsonDocument(FeatureJson(Caffeine())).toJson(QJsonDocument::Compact);
  // Keys come in alphabetical order because QJsonObject keeps them sorted, and numbers are not
  // padded: 300.1 here, 300.10 in the row.
  EXPECT_EQ(json.toStdString(),
            "{\"area\":8765430,\"charge\":1,\"feature\":3,\"fwhm\":6.01,\"group\":null,\"intensity\":1234570,"
            "\"ion\":null,\"isotopes\":3,\"mz\":195.087652,\"neutral_mass\":null,\"rt\":312.44,\"rt_end\":330.25,"
            "\"rt_start\":300.1,\"scans\":61,\"snr\":1234.6}");
}

}  // namespace
}  // namespace velmora::features
