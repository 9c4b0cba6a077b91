#include "explanation_report.h"

#include <gtest/gtest.h>

namespace velmora::explain {
namespace {

// One hypothesis of one row, as an explanation gives it.
struct Fixture {
  IonList ions{MakeIonEntry(*chemistry::ParseIonSpecies(u"[M+H]+"), 1)};
  Explanation explanation;
  Fixture(double errorPpm, double errorMda) {
    explanation.peaks = {{195.0877, 1000}};
    Hypothesis hypothesis;
    hypothesis.rank = 1;
    hypothesis.neutralMass = 194.080376;
    hypothesis.score = 7;
    hypothesis.rows.push_back({0, 0, 0, 195.087652, errorPpm, errorMda});
    explanation.hypotheses.push_back(hypothesis);
  }
};

struct RowCase {
  const char* name;
  const char* label;
  ReportFormat format;
  double errorPpm;
  const char* row;
};
void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }

class ReportRow : public testing::TestWithParam<RowCase> {};

TEST_P(ReportRow, FieldsAsWritten) {
  const RowCase& c = GetParam();
  const Fixture fixture(c.errorPpm, c.errorPpm * 0.195);
  const QStringList rows = ReportRows(QString::fromUtf8(c.label), fixture.explanation, fixture.ions, c.format);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].toStdString(), c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ReportRow,
    testing::Values(
        RowCase{"Tsv", "caffeine", ReportFormat::kTsv, 0.246,
                "caffeine\t1\t194.080376\t7.0000\t195.087700\t1000\t[M+H]+\t1\t0\t195.087652\t0.25\t0.05\t\t"},
        RowCase{"TsvTabInTitleBecomesABlank", "a\tb", ReportFormat::kTsv, 0.246,
                "a b\t1\t194.080376\t7.0000\t195.087700\t1000\t[M+H]+\t1\t0\t195.087652\t0.25\t0.05\t\t"},
        RowCase{"CsvQuotesCommasAndQuotes", "a, \"b\"", ReportFormat::kCsv, 0.246,
                "\"a, \"\"b\"\"\",1,194.080376,7.0000,195.087700,1000,[M+H]+,1,0,195.087652,0.25,0.05,,"},
        RowCase{"RoundedZeroHasNoSign", "x", ReportFormat::kCsv, -0.001,
                "x,1,194.080376,7.0000,195.087700,1000,[M+H]+,1,0,195.087652,0.00,0.00,,"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReportHeader, TheFourteenColumns) {
  EXPECT_EQ(ReportHeader(ReportFormat::kTsv).toStdString(),
            "spectrum\trank\tneutral_mass\tscore\tpeak_mz\tintensity\tion\tcharge\tisotope\ttheoretical_mz\terror_ppm\t"
            "error_mda\tfragment_formula\tloss");
  EXPECT_EQ(ReportHeader(ReportFormat::kCsv).count(u','), 13);
  EXPECT_TRUE(ReportHeader(ReportFormat::kCsv, true).endsWith(u",fragment_formula,loss,compounds"));
}

TEST(SpectrumLabel, TitleOrFileAndIndex) {
  spectra::Spectrum spectrum;
  spectrum.index = 3;
  EXPECT_EQ(SpectrumLabel(u"run.mgf"_qs, spectrum).toStdString(), "run.mgf:3");
  spectrum.title = u"Scan 7"_qs;
  EXPECT_EQ(SpectrumLabel(u"run.mgf"_qs, spectrum).toStdString(), "Scan 7");
}

}  // namespace
}  // namespace velmora::explain
