#include "spectrum_table.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmora::spectra {
namespace {

TEST(ShortestNumberTest, ReadsBackToTheSameDouble) {
  struct Case {
    double value;
    const char* text;
  };
  // The well-known sum 0.1 + 0.2 needs all 17 digits; the others need few.
  // Of a fixed and an exponent form the shorter is written, the fixed one
  // when they tie: 1e+05 but 1500000.
  const Case cases[] = {{0.1 + 0.2, "0.30000000000000004"}, {195.0877, "195.0877"}, {1.5e6, "1500000"},
                        {1e5, "1e+05"},  {1e21, "1e+21"},   {-2, "-2"},             {5e-324, "5e-324"}};
  for (const Case& c : cases) EXPECT_EQ(ShortestNumber(c.value).toStdString(), c.text);
}

TEST(ShortestNumberTest, ASinglePrecisionValueReadsBackToTheSameFloat) {
  // The float nearest 104.070460 is 104.0704574584961 as a double.
  const double stored = static_cast<double>(104.070460f);
  EXPECT_EQ(ShortestNumber(stored).toStdString(), "104.0704574584961");
  EXPECT_EQ(ShortestNumber(stored, true).toStdString(), "104.07046");
  EXPECT_EQ(ShortestNumber(stored, false).toStdString(), "104.0704574584961");
  EXPECT_EQ(ShortestNumber(static_cast<double>(1e5f), true).toStdString(), "1e+05");
}

TEST(SpectrumTableWriterTest, CellsAreQuotedOrEscapedAsEachFormatWants) {
  Spectrum s;
  s.index = 4;
  s.title = "a,\"b\"\tc";
  s.peaks = {{100.5, 2}};
  const auto lines = [&](TableFormat format) {
    QStringList out;
    SpectrumTableWriter writer(format, true, [&](QStringView line) { out << line.toString(); });
    writer.Add("f", s);
    writer.Finish();
    return out;
  };
  EXPECT_EQ(lines(TableFormat::kTsv), (QStringList{"file\tindex\ttitle\tmz\tintensity", "f\t4\ta,\"b\" c\t100.5\t2"}));
  EXPECT_EQ(lines(TableFormat::kCsv),
            (QStringList{"file,index,title,mz,intensity", "f,4,\"a,\"\"b\"\"\tc\",100.5,2"}));
  EXPECT_EQ(lines(TableFormat::kJson),
            (QStringList{"[", "  {\"file\": \"f\", \"index\": 4, \"title\": \"a,\\\"b\\\"\\tc\", \"mz\": 100.5, \"intensity\": 2}", "]"}));
}

TEST(SpectrumTableWriterTest, AnEmptyJsonTableIsAnEmptyArray) {
  QStringList out;
  SpectrumTableWriter writer(TableFormat::kJson, false, [&](QStringView line) { out << line.toString(); });
  writer.Finish();
  EXPECT_EQ(out, (QStringList{"[", "]"}));
}

// A JSON document parses whatever numbers a spectrum holds: one that is not
// finite is null.
TEST(SpectrumTableWriterTest, NumbersThatAreNotFiniteAreNullInJson) {
  Spectrum s;
  s.index = 1;
  s.retentionTime = std::numeric_limits<double>::quiet_NaN();
  s.precursorMz = -std::numeric_limits<double>::infinity();
  s.peaks = {{100.5, std::numeric_limits<double>::infinity()}};
  QStringList out;
  SpectrumTableWriter summary(TableFormat::kJson, false, [&](QStringView line) { out << line.toString(); });
  summary.Add("f", s);
  summary.Finish();
  SpectrumTableWriter peaks(TableFormat::kJson, true, [&](QStringView line) { out << line.toString(); });
  peaks.Add("f", s);
  peaks.Finish();
  EXPECT_EQ(out, (QStringList{"[",
                              "  {\"file\": \"f\", \"index\": 1, \"title\": \"\", \"ms_level\": null, \"retention_time\": null, "
                              "\"precursor_mz\": null, \"precursor_charge\": null, \"polarity\": null, \"peaks\": 1}",
                              "]", "[", "  {\"file\": \"f\", \"index\": 1, \"title\": \"\", \"mz\": 100.5, \"intensity\": null}",
                              "]"}));
}

// The rows made apart (as the workers of a batch make them) and written in
// order give the bytes the writer gives spectrum by spectrum, in every
// format, with cells that need quoting and spectra without peaks.
TEST(SpectrumTableWriterTest, RowsMadeApartGiveTheLinesOfAdd) {
  Spectrum first;
  first.index = 1;
  first.title = "a,\"b\"\tc";
  first.retentionTime = 12.5;
  first.peaks = {{100.5, 2}, {101.25, 1e5}};
  Spectrum empty;
  empty.index = 2;
  Spectrum single;
  single.index = 3;
  single.title = "é";
  single.mzSinglePrecision = true;
  single.peaks = {{static_cast<double>(104.070460f), 3}};
  const std::vector<std::vector<Spectrum>> runs = {{}, {first}, {empty}, {first, empty, single}, {empty, single, first}};
  for (const TableFormat format : {TableFormat::kTsv, TableFormat::kCsv, TableFormat::kJson}) {
    for (const bool peaks : {false, true}) {
      for (std::size_t run = 0; run < runs.size(); ++run) {
        QByteArray byAdd;
        SpectrumTableWriter added(format, peaks, [&](QStringView line) { byAdd += line.toUtf8() + '\n'; });
        for (const Spectrum& spectrum : runs[run]) added.Add("f\tg", spectrum);
        added.Finish();
        QByteArray byRows;
        SpectrumTableWriter made(format, peaks, [&](QStringView line) { byRows += line.toUtf8() + '\n'; });
        // The first spectrum's rows alone, the others' joined end to end,
        // as two batches.
        QByteArray batches[2];
        for (std::size_t i = 0; i < runs[run].size(); ++i) batches[i == 0 ? 0 : 1] += made.Rows("f\tg", runs[run][i]);
        for (const QByteArray& batch : batches) made.AddRows(batch, [&](QByteArrayView bytes) { byRows += bytes; });
        made.Finish();
        EXPECT_EQ(byRows.toStdString(), byAdd.toStdString())
            << "format " << static_cast<int>(format) << ", peaks " << peaks << ", run " << run;
      }
    }
  }
}

}  // namespace
}  // namespace velmora::spectra
