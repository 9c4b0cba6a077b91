#include "spectrum_reading.h"
#include "text_input.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <zlib.h>

#include <ostream>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace velmora::spectra {

inline void PrintTo(const Peak& peak, std::ostream* out) { *out << "(" << peak.mz << ", " << peak.intensity << ")"; }

namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

QString Fixture(const char* name) { return QStringLiteral(VELMORA_SPECTRA_TESTDATA "/") + QString::fromUtf8(name); }


// Collects what a reader hands over.
class Collector : public SpectrumHandler {
 public:
  Flow Take(Spectrum spectrum) override {
    spectra.push_back(std::move(spectrum));
    return spectra.size() == stopAfter ? Flow::kStop : Flow::kContinue;
  }
  Flow Skip(const Failure& failure) override {
    skipped.push_back(failure.message.toStdString());
    return Flow::kContinue;
  }
  std::vector<Spectrum> spectra;
  std::vector<std::string> skipped;
  std::size_t stopAfter = 0;
};

Expected<ReadSummary> ReadText(const QByteArray& text, Collector& collector, const QString& name = "t.txt") {
  QBuffer buffer;
  buffer.setData(text);
  buffer.open(QIODevice::ReadOnly);
  return ReadSpectra(buffer, name, collector);
}

// The caffeine MS/MS spectrum that every text fixture holds, as published
// fragment m/z of [M+H]+ 195.0877.
const std::vector<Peak> kCaffeinePeaks{{83.0604, 1200}, {110.0713, 5400}, {138.0662, 100000}, {195.0877, 45000}};

struct SamePeaksCase {
  const char* name;
  const char* file;
  SpectrumFormat format;
  const char* selector;
  double tolerance = 0;  // numpress rounds m/z to its fixed point
};
void PrintTo(const SamePeaksCase& c, std::ostream* out) { *out << c.name; }

class SamePeaksTest : public ::testing::TestWithParam<SamePeaksCase> {};

TEST_P(SamePeaksTest, EveryFormatGivesTheCaffeinePeaks) {
  QFile file(Fixture(GetParam().file));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(DetectFormat(file.peek(1 << 16)), GetParam().format);
  const auto spectrum = ReadSpectrum(Fixture(GetParam().file), SpectrumSelector::FromText(GetParam().selector));
  ASSERT_TRUE(spectrum.ok()) << spectrum.message().toStdString();
  if (GetParam().tolerance == 0) {
    EXPECT_EQ(spectrum->peaks, kCaffeinePeaks);
    return;
  }
  ASSERT_EQ(spectrum->peaks.size(), kCaffeinePeaks.size());
  for (std::size_t i = 0; i < kCaffeinePeaks.size(); ++i) {
    EXPECT_NEAR(spectrum->peaks[i].mz, kCaffeinePeaks[i].mz, GetParam().tolerance) << i;
    EXPECT_EQ(spectrum->peaks[i].intensity, kCaffeinePeaks[i].intensity) << i;
  }
}

const SamePeaksCase kSamePeaks[] = {
    {"mgf", "run.mgf", SpectrumFormat::kMgf, "caffeine [M+H]+"},
    {"gzipped_mgf", "run.mgf.gz", SpectrumFormat::kMgf, "2"},
    {"msp", "library.msp", SpectrumFormat::kMsp, "caffeine"},
    {"massbank", "caffeine_massbank.txt", SpectrumFormat::kMassBank, "MSBNK-Velmora-VM000001"},
    {"peaks_tab_with_header", "peaks_tab.txt", SpectrumFormat::kPeakList, "1"},
    {"peaks_blanks_crlf", "peaks_blank.txt", SpectrumFormat::kPeakList, "1"},
    {"peaks_comma_with_header", "peaks_comma.csv", SpectrumFormat::kPeakList, "1"},
    {"peaks_semicolon_no_last_line_end", "peaks_semicolon.csv", SpectrumFormat::kPeakList, "1"},
    // Converted from run.mgf by msconvert: plain, gzipped, zlib and numpress arrays.
    {"mzml_by_title", "run.mzML", SpectrumFormat::kMzMl, "caffeine [M+H]+"},
    {"mzml_gzipped", "run.mzML.gz", SpectrumFormat::kMzMl, "2"},
    {"mzml_zlib_arrays", "run_zlib.mzML", SpectrumFormat::kMzMl, "2"},
    {"mzml_numpress_arrays", "run_numpress.mzML", SpectrumFormat::kMzMl, "2", 1e-7},
    // The same with the <mzML> id unlike the <run> id, unindexed.
    {"mzml_whose_run_id_differs", "run_ids_differ.mzML", SpectrumFormat::kMzMl, "2"},
    {"mzxml", "run.mzXML", SpectrumFormat::kMzXml, "2"},
    {"mzxml_gzipped", "run.mzXML.gz", SpectrumFormat::kMzXml, "scan=2"},
    {"mzml_without_start_time", "run_no_start_time.mzML", SpectrumFormat::kMzMl, "2"},
    {"mzml_numpress_without_start_time", "run_numpress_no_start_time.mzML", SpectrumFormat::kMzMl, "2", 1e-7},
    {"mzxml_without_start_time", "run_no_start_time.mzXML", SpectrumFormat::kMzXml, "2"},
    // The schema lets a spectrum leave out its scan list.
    {"mzml_without_scan_list", "run_no_scan_list.mzML", SpectrumFormat::kMzMl, "2"},
};
INSTANTIATE_TEST_SUITE_P(Fixtures, SamePeaksTest, ::testing::ValuesIn(kSamePeaks),
                         [](const auto& info) { return std::string(info.param.name); });

// What the files say of each spectrum besides its peaks.
struct DescriptionCase {
  const char* name;
  const char* file;
  int index;
  const char* title;
  int msLevel;
  std::optional<double> retentionTime;
  std::optional<double> precursorMz;
  std::optional<int> charge;
  Polarity polarity;
  std::size_t peakCount;
};
void PrintTo(const DescriptionCase& c, std::ostream* out) { *out << c.name; }

class DescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(DescriptionTest, FieldsAsTheFileSaysThem) {
  const DescriptionCase& c = GetParam();
  const auto list = ReadAllSpectra(Fixture(c.file));
  ASSERT_TRUE(list.ok()) << list.message().toStdString();
  ASSERT_GE(list->spectra.size(), static_cast<std::size_t>(c.index));
  const Spectrum& s = list->spectra[static_cast<std::size_t>(c.index - 1)];
  EXPECT_EQ(s.index, c.index);
  EXPECT_EQ(s.title.toStdString(), c.title);
  EXPECT_EQ(s.msLevel, c.msLevel);
  EXPECT_EQ(s.retentionTime, c.retentionTime);
  EXPECT_EQ(s.precursorMz, c.precursorMz);
  EXPECT_EQ(s.precursorCharge, c.charge);
  EXPECT_EQ(s.polarity, c.polarity);
  EXPECT_EQ(s.peaks.size(), c.peakCount);
  EXPECT_TRUE(list->skipped.empty());
}

const DescriptionCase kDescriptions[] = {
    {"mgf_ms1_by_mslevel", "run.mgf", 1, "Scan 1020 MS1", 1, 311.9, std::nullopt, std::nullopt, Polarity::kUnknown, 3},
    {"mgf_ms2_positive_from_charge", "run.mgf", 2, "caffeine [M+H]+", 2, 312.4, 195.0877, 1, Polarity::kPositive, 4},
    {"mgf_ms2_negative_ionmode", "run.mgf", 3, "ibuprofen [M-H]-", 2, 845.2, 205.1234, -1, Polarity::kNegative, 3},
    {"msp_positive", "library.msp", 1, "caffeine", 2, std::nullopt, 195.0877, 1, Polarity::kPositive, 4},
    {"msp_negative_peaks_by_semicolons", "library.msp", 2, "ibuprofen", 2, std::nullopt, 205.1234, -1,
     Polarity::kNegative, 3},
    {"massbank_minutes_to_seconds", "caffeine_massbank.txt", 1, "MSBNK-Velmora-VM000001", 2, 5.207 * 60, 195.0877, 1,
     Polarity::kPositive, 4},
    {"peak_list_knows_nothing_else", "peaks_tab.txt", 1, "", 0, std::nullopt, std::nullopt, std::nullopt,
     Polarity::kUnknown, 4},
    // The converter writes every MGF block as MS2, and the charge without its sign.
    {"mzml_negative_charge_signed", "run.mzML", 3, "ibuprofen [M-H]-", 2, 845.2, 205.1234, -1, Polarity::kNegative,
     3},
    {"mzml_no_precursor", "run.mzML", 1, "Scan 1020 MS1", 2, 311.9, std::nullopt, std::nullopt, Polarity::kPositive, 3},
    {"mzxml_native_id_as_title", "run.mzXML", 3, "scan=3", 2, 845.2, 205.1234, -1, Polarity::kNegative, 3},
    {"mzml_start_time_unknown", "run_no_start_time.mzML", 2, "caffeine [M+H]+", 2, std::nullopt, 195.0877, 1,
     Polarity::kPositive, 4},
    {"mzxml_start_time_unknown", "run_no_start_time.mzXML", 2, "scan=2", 2, std::nullopt, 195.0877, 1,
     Polarity::kPositive, 4},
    {"mzml_no_scan_list_time_unknown", "run_no_scan_list.mzML", 2, "caffeine [M+H]+", 2, std::nullopt, 195.0877, 1,
     Polarity::kPositive, 4},
    {"mzml_scan_list_beside_one_without", "run_no_scan_list.mzML", 3, "ibuprofen [M-H]-", 2, 845.2, 205.1234, -1,
     Polarity::kNegative, 3},
};
INSTANTIATE_TEST_SUITE_P(Fixtures, DescriptionTest, ::testing::ValuesIn(kDescriptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpectrumReadingTest, UnknownKeysAreKeptAsWritten) {
  const auto spectrum = ReadSpectrum(Fixture("run.mgf"), SpectrumSelector::FromText("2"));
  ASSERT_TRUE(spectrum.ok());
  EXPECT_THAT(spectrum->metadata, ElementsAre(Pair(QString("SCANS"), QString("1021")),
                                              Pair(QString("INSTRUMENT"), QString("ESI-QUAD-TOF"))));
  EXPECT_EQ(spectrum->precursorIntensity, 1200000);
}

// The precursor's ion as each format states it, as written.
struct StatedIonCase {
  const char* name;
  QByteArray text;
  std::string ion;
};
void PrintTo(const StatedIonCase& c, std::ostream* out) { *out << c.name; }

class StatedIonTest : public ::testing::TestWithParam<StatedIonCase> {};

TEST_P(StatedIonTest, IsThePrecursorIon) {
  Collector collector;
  const auto summary = ReadText(GetParam().text, collector);
  ASSERT_TRUE(summary.ok()) << summary.message().toStdString();
  ASSERT_EQ(collector.spectra.size(), 1u);
  EXPECT_EQ(collector.spectra.front().precursorIon.toStdString(), GetParam().ion);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, StatedIonTest,
    ::testing::Values(
        StatedIonCase{"MgfIon", "BEGIN IONS\nPEPMASS=212.1\nION=[M+NH4]+\n100 1\nEND IONS\n", "[M+NH4]+"},
        StatedIonCase{"MgfAdduct", "BEGIN IONS\nPEPMASS=212.1\nadduct=M+NH4\n100 1\nEND IONS\n", "M+NH4"},
        StatedIonCase{"MgfPrecursorType", "BEGIN IONS\nPEPMASS=212.1\nPRECURSORTYPE= [M-H]- \n100 1\nEND IONS\n",
                      "[M-H]-"},
        StatedIonCase{"MgfNone", "BEGIN IONS\nPEPMASS=212.1\n100 1\nEND IONS\n", ""},
        StatedIonCase{"Msp", "Name: a\nPrecursorMZ: 212.1\nPrecursor_type: [M+Na]+\nNum Peaks: 1\n100 1\n", "[M+Na]+"},
        StatedIonCase{"MassBankBracketedMolecule",
                      "ACCESSION: A1\nMS$FOCUSED_ION: PRECURSOR_M/Z 239.0925\n"
                      "MS$FOCUSED_ION: PRECURSOR_TYPE [(M+CH3COOH)-H]-\nPK$PEAK: m/z int. rel.int.\n  100 1 999\n//\n",
                      "[(M+CH3COOH)-H]-"}),
    [](const auto& info) { return std::string(info.param.name); });

// A bad spectrum among others is reported and skipped; the others are read.
struct SkipCase {
  const char* name;
  const char* text;
  std::vector<const char*> titles;  // of the spectra read
  const char* message;              // of the one skipped
};
void PrintTo(const SkipCase& c, std::ostream* out) { *out << c.name; }

class SkipTest : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkipTest, TheBadSpectrumIsNamedAndSkipped) {
  Collector collector;
  const auto summary = ReadText(GetParam().text, collector, "bad.txt");
  ASSERT_TRUE(summary.ok()) << summary.message().toStdString();
  std::vector<std::string> titles;
  for (const Spectrum& s : collector.spectra) titles.push_back(s.title.toStdString());
  EXPECT_EQ(titles, std::vector<std::string>(GetParam().titles.begin(), GetParam().titles.end()));
  EXPECT_THAT(collector.skipped, ElementsAre(std::string(GetParam().message)));
  EXPECT_EQ(summary->skipped, 1);
  EXPECT_EQ(summary->taken, static_cast<int>(titles.size()));
}

const SkipCase kSkips[] = {
    {"mgf_not_a_number", "BEGIN IONS\nTITLE=a\n100 1\nEND IONS\nBEGIN IONS\nTITLE=b\n100 x\nEND IONS\n", {"a"},
     "bad.txt, spectrum 2 (\"b\"), line 7: intensity \"x\" is not a number"},
    {"mgf_negative_mz", "BEGIN IONS\nTITLE=a\n-100 1\nEND IONS\nBEGIN IONS\nTITLE=b\n100 1\nEND IONS\n", {"b"},
     "bad.txt, spectrum 1 (\"a\"), line 3: m/z -100 is not above 0"},
    {"mgf_nan_mz", "BEGIN IONS\nTITLE=a\nnan 1\nEND IONS\nBEGIN IONS\nTITLE=b\n100 1\nEND IONS\n", {"b"},
     "bad.txt, spectrum 1 (\"a\"), line 3: m/z \"nan\" is not a number"},
    {"mgf_empty", "BEGIN IONS\nTITLE=a\nEND IONS\nBEGIN IONS\nTITLE=b\n100 1\nEND IONS\n", {"b"},
     "bad.txt, spectrum 1 (\"a\"), line 3: the spectrum has no peaks"},
    {"mgf_no_end_before_begin", "BEGIN IONS\nTITLE=a\n100 1\nBEGIN IONS\nTITLE=b\n100 1\nEND IONS\n", {"b"},
     "bad.txt, spectrum 1 (\"a\"), line 1: BEGIN IONS without END IONS before line 4"},
    {"mgf_no_end_at_end", "BEGIN IONS\nTITLE=a\n100 1\nEND IONS\nBEGIN IONS\nTITLE=b\n100 1\n", {"a"},
     "bad.txt, spectrum 2 (\"b\"), line 5: no END IONS before the end of the file"},
    {"mgf_bad_pepmass", "BEGIN IONS\nTITLE=a\nPEPMASS=abc\n100 1\nEND IONS\nBEGIN IONS\nTITLE=b\n100 1\nEND IONS\n",
     {"b"}, "bad.txt, spectrum 1 (\"a\"), line 3: PEPMASS \"abc\" is not an m/z above 0"},
    {"msp_count_differs", "Name: a\nNum Peaks: 2\n100 1\n\nName: b\nNum Peaks: 1\n100 1\n", {"b"},
     "bad.txt, spectrum 1 (\"a\"), line 4: Num Peaks says 2, 1 peaks were read"},
    {"msp_not_a_number", "Name: a\nNum Peaks: 1\n100 1\n\nName: b\nNum Peaks: 1\n1OO 1\n", {"a"},
     "bad.txt, spectrum 2 (\"b\"), line 7: m/z \"1OO\" is not a number"},
    {"massbank_no_peaks", "ACCESSION: A1\nPK$PEAK: m/z int. rel.int.\n  N/A\n//\nACCESSION: A2\nPK$PEAK: m/z int. rel.int.\n  100 1 999\n//\n",
     {"A2"}, "bad.txt, spectrum 1 (\"A1\"), line 4: the spectrum has no peaks"},
};
INSTANTIATE_TEST_SUITE_P(BadSpectra, SkipTest, ::testing::ValuesIn(kSkips),
                         [](const auto& info) { return std::string(info.param.name); });

// The spectrum text of Paste MS: its data points in m/z order, each number
// as written, its name line as the title.
struct SpectrumTextCase {
  const char* name;
  QByteArray text;
  std::string title;
  std::vector<Peak> peaks;
};
void PrintTo(const SpectrumTextCase& c, std::ostream* out) { *out << c.name; }

class SpectrumTextTest : public ::testing::TestWithParam<SpectrumTextCase> {};

TEST_P(SpectrumTextTest, ReadsItsPointsAndName) {
  Collector collector;
  const auto summary = ReadText(GetParam().text, collector);
  ASSERT_TRUE(summary.ok()) << summary.message().toStdString();
  EXPECT_EQ(summary->format, SpectrumFormat::kClipboardText);
  ASSERT_EQ(collector.spectra.size(), 1u);
  const Spectrum& spectrum = collector.spectra.front();
  EXPECT_EQ(spectrum.index, 1);
  EXPECT_EQ(spectrum.title.toStdString(), GetParam().title);
  EXPECT_EQ(spectrum.peaks, GetParam().peaks);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SpectrumTextTest,
    ::testing::Values(
        SpectrumTextCase{"NameLineCrLf",
                         "SPECTRUM - MS\r\nGSX1.raw\r\nITMS + c ESI Full ms\r\nData points: 3\r\nMass\tIntensity\r\n"
                         "301.5\t1000\r\n195.25\t40.5\r\n302.5\t180\r\n",
                         "GSX1.raw",
                         {{195.25, 40.5}, {301.5, 1000}, {302.5, 180}}},
        // 100.2 is no single: the double nearest to it.
        SpectrumTextCase{"NoNameLine",
                         "SPECTRUM\nData points: 2\nMass\tIntensity\n100.2\t5\n99.5\t7\n",
                         "",
                         {{99.5, 7}, {100.2, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A fault of the whole file: nothing is handed over.
struct RefusalCase {
  const char* name;
  QByteArray text;
  std::string message;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, TheFileIsRefusedWithItsPlace) {
  Collector collector;
  const auto summary = ReadText(GetParam().text, collector, "x.txt");
  ASSERT_FALSE(summary.ok());
  EXPECT_EQ(summary.message().toStdString(), GetParam().message);
  EXPECT_TRUE(collector.spectra.empty());
}

const RefusalCase kRefusals[] = {
    {"empty", "", "x.txt: is empty"},
    {"not_a_spectrum", "Dear colleague,\nplease find attached\n",
     "x.txt: is not a spectrum file (no MGF, MSP, MassBank, mzML, mzXML or peak list)"},
    {"peak_list_bad_line", "m/z intensity\n100 1\n200 abc\n",
     "x.txt, spectrum 1, line 3: intensity \"abc\" is not a number"},
    {"peak_list_second_header", "m/z intensity\n100 1\nmass intensity\n",
     "x.txt, spectrum 1, line 3: m/z \"mass\" is not a number"},
    {"peak_list_header_only", "m/z,intensity\n", "x.txt: is not a spectrum file (no MGF, MSP, MassBank, mzML, mzXML or peak list)"},
    {"peak_list_zero_mz", "100 1\n0 5\n", "x.txt, spectrum 1, line 2: m/z 0 is not above 0"},
    {"clipboard_text_without_mass_header", "SPECTRUM - MS\nData points: 1\n",
     "x.txt: The MS data has no \"Mass\" column header after \"Data points:\"."},
    {"clipboard_text_short", "SPECTRUM - MS\nData points: 3\nMass\tIntensity\n100.5\t1\n",
     "x.txt: The MS data announces 3 data points after \"Data points:\", but only 1 lines ended by a line feed "
     "follow the \"Mass\" line."},
    // A spectrum text meets the rule of every reader: an m/z above 0.
    {"clipboard_text_negative_mass", "SPECTRUM - MS\nneg\nData points: 2\nMass\tIntensity\n-5\t100\n195.0878\t1000\n",
     "x.txt, spectrum 1: a peak's m/z -5 is not a number above 0"},
    {"clipboard_text_zero_mass", "SPECTRUM - MS\nzero\nData points: 2\nMass\tIntensity\n195.0878\t1000\n0\t50\n",
     "x.txt, spectrum 1: a peak's m/z 0 is not a number above 0"},
    // A long value is quoted in part.
    {"long_bad_value", "m/z intensity\n100 1\n200 " + QByteArray(300, 'a') + "\n",
     "x.txt, spectrum 1, line 3: intensity \"" + std::string(100, 'a') + "\u2026\" is not a number"},
    // A line beyond the limit ends the reading rather than filling memory.
    {"runaway_line", "BEGIN IONS\nTITLE=a\n" + QByteArray((1 << 20) + 1, '1') + "\nEND IONS\n",
     "x.txt: reading stopped after line 2: line 3 is longer than 1048576 bytes, the most that a line may hold"},
};
INSTANTIATE_TEST_SUITE_P(BadFiles, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Neither waited on (a FIFO without a writer) nor read for ever (a device).
TEST(SpectrumReadingTest, APathThatIsNoFileIsRefused) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("run.mgf");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const std::pair<QString, QString> rows[] = {
      {fifo, "Cannot read the file " + fifo + ": it is a FIFO (named pipe), not a regular file"},
      {QStringLiteral("/dev/zero"), "Cannot read the file /dev/zero: it is a character device, not a regular file"},
  };
  for (const auto& [path, message] : rows) {
    const auto list = ReadAllSpectra(path);
    ASSERT_FALSE(list.ok());
    EXPECT_EQ(list.message(), message);
  }
}

TEST(RunReadingTest, AnArrayThatDoesNotDecodeCostsOnlyItsSpectrum) {
  const auto list = ReadAllSpectra(Fixture("bad_array.mzML"));
  ASSERT_TRUE(list.ok()) << list.message().toStdString();
  ASSERT_EQ(list->spectra.size(), 2u);
  EXPECT_EQ(list->spectra[0].index, 1);
  EXPECT_EQ(list->spectra[1].index, 3);
  ASSERT_EQ(list->skipped.size(), 1u);
  EXPECT_THAT(list->skipped[0].message.toStdString(),
              ::testing::StartsWith(Fixture("bad_array.mzML").toStdString() +
                                    ", spectrum 2 (\"caffeine [M+H]+\"): cannot be decoded ("));
  EXPECT_THAT(list->skipped[0].message.toStdString(), ::testing::HasSubstr("expected array of size 4"));
}

// A run whose XML breaks (here bytes that are no UTF-8 inside an element's
// attribute, which once corrupted the field library's heap) is refused before
// that library reads it.
TEST(RunReadingTest, ARunWhoseXmlIsNotWellFormedIsRefused) {
  const QString path = Fixture("malformed_xml.mzML");
  const auto list = ReadAllSpectra(path);
  ASSERT_FALSE(list.ok());
  EXPECT_THAT(list.message().toStdString(),
              ::testing::StartsWith(path.toStdString() + ": cannot be read as mzML (the file is cut short or damaged): "
                                                         "its XML is not well-formed ("));
}

// A window reads its run on several threads at once (the chromatogram, the
// features, the scan shown): each reading gives what a lone one gives.
TEST(RunReadingTest, RunsReadOnSeveralThreadsAtOnceGiveWhatOneReadingGives) {
  for (const char* name : {"run.mzML", "run.mzXML.gz"}) {
    const auto alone = ReadAllSpectra(Fixture(name));
    ASSERT_TRUE(alone.ok()) << alone.message().toStdString();
    ASSERT_FALSE(alone->spectra.empty());
    std::vector<Expected<SpectrumList>> together(4, Failure{QString(), FailureKind::kInvalidInput});
    {
      std::vector<std::jthread> threads;
      for (auto& answer : together)
        threads.emplace_back([&answer, name] {
          for (int round = 0; round < 25; ++round) answer = ReadAllSpectra(Fixture(name));
        });
    }
    for (const auto& answer : together) {
      ASSERT_TRUE(answer.ok()) << name << ": " << answer.message().toStdString();
      ASSERT_EQ(answer->spectra.size(), alone->spectra.size()) << name;
      for (std::size_t i = 0; i < alone->spectra.size(); ++i) {
        EXPECT_EQ(answer->spectra[i].peaks, alone->spectra[i].peaks) << name << " spectrum " << i + 1;
        EXPECT_EQ(answer->spectra[i].retentionTime, alone->spectra[i].retentionTime) << name << " spectrum " << i + 1;
      }
    }
  }
}

// Binary arrays can hold any double; the run reader takes only what the text
// readers take.
TEST(RunReadingTest, NumbersThatNoReaderTakesCostTheirSpectrum) {
  const QString path = Fixture("run_bad_numbers.mzML");
  const auto list = ReadAllSpectra(path);
  ASSERT_TRUE(list.ok()) << list.message().toStdString();
  ASSERT_EQ(list->spectra.size(), 1u);
  EXPECT_EQ(list->spectra[0].title, "caffeine [M+H]+");
  ASSERT_EQ(list->skipped.size(), 2u);
  EXPECT_EQ(list->skipped[0].message, path + ", spectrum 1 (\"Scan 1020 MS1\"): a peak's m/z nan is not a number above 0");
  EXPECT_EQ(list->skipped[1].message,
            path + ", spectrum 3 (\"ibuprofen [M-H]-\"): a peak's m/z -161.1 is not a number above 0");
}

// A run that changes while it is read: the library would read its old
// offsets in the new contents.
struct ChangeCase {
  const char* name;
  void (*change)(const QString& path, const QString& other);
};
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class ChangedRunTest : public ::testing::TestWithParam<ChangeCase> {};

class ChangingCollector : public Collector {
 public:
  ChangingCollector(const ChangeCase& c, QString path, QString other) : c_(c), path_(std::move(path)), other_(std::move(other)) {}
  Flow Take(Spectrum spectrum) override {
    if (spectra.empty()) c_.change(path_, other_);
    return Collector::Take(std::move(spectrum));
  }

 private:
  const ChangeCase& c_;
  QString path_;
  QString other_;
};

TEST_P(ChangedRunTest, IsRefusedOnceChanged) {
  QTemporaryDir dir;
  const QString path = dir.filePath("run.mzML");
  const QString other = dir.filePath("other.mzML");
  ASSERT_TRUE(QFile::copy(Fixture("run.mzML"), path));
  ASSERT_TRUE(QFile::copy(Fixture("run_zlib.mzML"), other));
  ChangingCollector collector(GetParam(), path, other);
  const auto summary = ReadSpectra(path, collector);
  ASSERT_FALSE(summary.ok());
  EXPECT_EQ(summary.message(), path + ": changed while it was read (cut short, written over or replaced); read it "
                                      "again once it is complete");
  EXPECT_EQ(collector.spectra.size(), 1u);
}

const ChangeCase kChanges[] = {
    {"cut_short", [](const QString& path, const QString&) { ASSERT_TRUE(QFile::resize(path, 6000)); }},
    {"written_over_in_place",
     [](const QString& path, const QString& other) {
       QFile from(other);
       QFile to(path);
       ASSERT_TRUE(from.open(QIODevice::ReadOnly));
       ASSERT_TRUE(to.open(QIODevice::WriteOnly | QIODevice::Truncate));
       to.write(from.readAll());
     }},
    {"replaced_by_rename",
     [](const QString& path, const QString& other) {
       ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
     }},
};
INSTANTIATE_TEST_SUITE_P(Changes, ChangedRunTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunReadingTest, ATruncatedRunIsRefusedWithItsName) {
  const auto list = ReadAllSpectra(Fixture("truncated.mzML"));
  ASSERT_FALSE(list.ok());
  EXPECT_THAT(list.message().toStdString(),
              ::testing::StartsWith(Fixture("truncated.mzML").toStdString() +
                                    ": cannot be read as mzML (the file is cut short or damaged): "));
}

// An mzML start and then 80 MiB of blanks, gzipped to a few hundred KB: far more
// than any run inflates to.
QByteArray GzipBomb() {
  QByteArray plain =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<mzML xmlns=\"http://psi.hupo.org/ms/mzml\" version=\"1.1.0\">\n"
      "<run id=\"r\"><spectrumList count=\"1\">\n<!-- ";
  plain += QByteArray(qsizetype{80} << 20, ' ');
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  QByteArray packed(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(plain.size()))), Qt::Uninitialized);
  stream.next_in = reinterpret_cast<Bytef*>(plain.data());
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  packed.resize(static_cast<qsizetype>(stream.total_out));
  deflateEnd(&stream);
  return packed;
}

TEST(RunReadingTest, AGzippedRunThatInflatesBeyondAnyRunIsRefused) {
  const QByteArray bomb = GzipBomb();
  ASSERT_LT(bomb.size(), 1 << 20);
  QTemporaryDir dir;
  const QString path = dir.filePath("bomb.mzML.gz");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bomb), bomb.size());
  file.close();
  const auto fromFile = ReadAllSpectra(path);
  ASSERT_FALSE(fromFile.ok());
  EXPECT_THAT(fromFile.message().toStdString(),
              ::testing::StartsWith(path.toStdString() + ": inflates to more than 100 times its size (64 MB from "));
  QBuffer buffer;
  buffer.setData(bomb);
  buffer.open(QIODevice::ReadOnly);
  Collector collector;
  const auto fromStream = ReadSpectra(buffer, "standard input", collector);
  ASSERT_FALSE(fromStream.ok());
  EXPECT_THAT(fromStream.message().toStdString(),
              ::testing::StartsWith("standard input: inflates to more than 100 times its size (64 MB from "));
  EXPECT_TRUE(collector.spectra.empty());
}

TEST(RunReadingTest, AStreamedRunIsReadLikeAFile) {
  QFile file(Fixture("run.mzML.gz"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QBuffer buffer;
  buffer.setData(file.readAll());
  buffer.open(QIODevice::ReadOnly);
  Collector collector;
  const auto summary = ReadSpectra(buffer, "standard input", collector);
  ASSERT_TRUE(summary.ok()) << summary.message().toStdString();
  EXPECT_EQ(summary->format, SpectrumFormat::kMzMl);
  ASSERT_EQ(collector.spectra.size(), 3u);
  EXPECT_EQ(collector.spectra[1].peaks, kCaffeinePeaks);
}

TEST(SpectrumReadingTest, PeakListDialectsAndMissingIntensity) {
  Collector collector;
  ASSERT_TRUE(ReadText("100.5\n200.25 , 3\n300;4e2\n50\t7\t99\n", collector).ok());
  ASSERT_EQ(collector.spectra.size(), 1u);
  // Sorted by m/z; a missing intensity is 1; a third column is not read.
  EXPECT_EQ(collector.spectra[0].peaks, (std::vector<Peak>{{50, 7}, {100.5, 1}, {200.25, 3}, {300, 400}}));
}

TEST(SpectrumReadingTest, LoneCarriageReturnsEndLines) {
  Collector collector;
  ASSERT_TRUE(ReadText("BEGIN IONS\rTITLE=a\r100 1\r200 2\rEND IONS\r", collector).ok());
  ASSERT_EQ(collector.spectra.size(), 1u);
  EXPECT_EQ(collector.spectra[0].peaks, (std::vector<Peak>{{100, 1}, {200, 2}}));
}

TEST(SpectrumReadingTest, AHandlerStopsTheReadingEarly) {
  Collector collector;
  collector.stopAfter = 1;
  const auto summary = ReadAllSpectra(Fixture("run.mgf"));
  ASSERT_TRUE(summary.ok());
  ASSERT_EQ(summary->spectra.size(), 3u);
  QFile file(Fixture("run.mgf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto stopped = ReadSpectra(file, "run.mgf", collector);
  ASSERT_TRUE(stopped.ok());
  EXPECT_TRUE(stopped->stopped);
  EXPECT_EQ(collector.spectra.size(), 1u);
}

TEST(SpectrumReadingTest, OneSpectrumWithoutTheOthersPeaks) {
  // The second block is broken, but picking the third passes over it
  // without reading its peaks.
  const QByteArray text = "BEGIN IONS\nTITLE=a\n100 1\nEND IONS\nBEGIN IONS\nTITLE=b\n100 x\nEND IONS\n"
                          "BEGIN IONS\nTITLE=c\n300 3\nEND IONS\n";
  class Picker : public Collector {
   public:
    bool Wants(const Spectrum& d) override { return d.index == 3; }
  } picker;
  const auto summary = ReadText(text, picker);
  ASSERT_TRUE(summary.ok());
  EXPECT_EQ(summary->skipped, 0);
  ASSERT_EQ(picker.spectra.size(), 1u);
  EXPECT_EQ(picker.spectra[0].title, "c");
}

TEST(SpectrumReadingTest, AMissingSpectrumIsNamed) {
  const auto byIndex = ReadSpectrum(Fixture("library.msp"), SpectrumSelector::FromText("3"));
  ASSERT_FALSE(byIndex.ok());
  EXPECT_EQ(byIndex.message(), Fixture("library.msp") + ": has no spectrum 3 (it holds 2 spectra)");
  const auto byTitle = ReadSpectrum(Fixture("library.msp"), SpectrumSelector::FromText("coffee"));
  ASSERT_FALSE(byTitle.ok());
  EXPECT_EQ(byTitle.message(), Fixture("library.msp") + ": has no spectrum \"coffee\" (it holds 2 spectra)");
}

struct ChargeCase {
  const char* text;
  std::optional<int> charge;
};

TEST(SpectrumReadingTest, ChargesInTheirWrittenForms) {
  const ChargeCase cases[] = {{"2+", 2},  {"+2", 2},  {"1-", -1},         {"-3", -3},
                              {"2", 2},   {"0", {}},  {"2+ and 3+", 2},   {"3-,2-", -3}};
  for (const ChargeCase& c : cases) {
    Collector collector;
    const QByteArray text = QByteArray("BEGIN IONS\nPEPMASS=500\nCHARGE=") + c.text + "\n100 1\nEND IONS\n";
    ASSERT_TRUE(ReadText(text, collector).ok());
    if (c.charge) {
      ASSERT_EQ(collector.spectra.size(), 1u) << c.text;
      EXPECT_EQ(collector.spectra[0].precursorCharge, c.charge) << c.text;
    } else {
      EXPECT_EQ(collector.skipped.size(), 1u) << c.text;
    }
  }
}

// A run from standard input is kept in a file up to a limit: past it the
// run is refused with the limit and the way round it; a file's own stream
// (a gzipped run) has no such limit.
TEST(StandardInputRunTest, IsKeptUpToItsLimit) {
  QFile run(Fixture("run.mzML"));
  ASSERT_TRUE(run.open(QIODevice::ReadOnly));
  const QByteArray bytes = run.readAll();
  const qint64 tight = (bytes.size() - 1) / 2;
  struct Case {
    QString name;
    qint64 most;
    bool read;
  };
  for (const Case& c : {Case{"standard input", bytes.size(), true}, Case{"standard input", tight, false},
                        Case{"run.mzML.gz", tight, true}}) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Collector collector;
    const auto summary = detail::ReadRunFromStream(SpectrumFormat::kMzMl, buffer, c.name, collector, c.most);
    SCOPED_TRACE(c.name.toStdString() + " within " + std::to_string(c.most));
    EXPECT_EQ(summary.ok(), c.read);
    if (c.read) {
      EXPECT_FALSE(collector.spectra.empty());
    } else {
      EXPECT_EQ(summary.message().toStdString(),
                "standard input: holds more than " + std::to_string(tight >> 20) +
                    " MiB, the most of a run that is kept from standard input; give the file's path instead");
    }
  }
}

// An endless peak list stops at the most peaks a spectrum may hold.
TEST(PeakListLimitTest, RefusesMoreThanTheMost) {
  for (const std::size_t most : {std::size_t{3}, std::size_t{4}}) {
    QBuffer buffer;
    buffer.setData("100 1\n101 2\n102 3\n103 4\n");
    buffer.open(QIODevice::ReadOnly);
    Collector collector;
    const auto summary = detail::ReadPeakList(buffer, "standard input", collector, most);
    SCOPED_TRACE(most);
    if (most == 4) {
      ASSERT_TRUE(summary.ok()) << summary.message().toStdString();
      ASSERT_EQ(collector.spectra.size(), 1u);
      EXPECT_EQ(collector.spectra[0].peaks.size(), 4u);
    } else {
      ASSERT_FALSE(summary.ok());
      EXPECT_THAT(summary.message().toStdString(), ::testing::HasSubstr("holds more than 3 peaks"));
    }
  }
}

}  // namespace
}  // namespace velmora::spectra
