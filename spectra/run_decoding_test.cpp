// The arrays of timed MS1 scans, which the run reader decodes itself, read
// as the field library reads them: the numbers as written, the points of
// no intensity left out, an array of another length or encoded length than
// the file says refused with the library's reason.

#include "run_headers.h"
#include "spectrum_reading.h"

#include <QFile>
#include <QTemporaryDir>

#include <pappsomspp/massspectrum/qualifiedmassspectrum.h>
#include <pappsomspp/msfile/msfileaccessor.h>
#include <pappsomspp/msrun/msrunreader.h>

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace velmora::spectra {
namespace {

// One array: its numbers as 64- or 32-bit little-endian floats, zlib-packed
// if asked, in base64.
struct Array {
  std::vector<double> values;
  bool single = false;
  bool zlib = false;
  int lengthOffset = 0;   // added to the encodedLength written
};

std::string Encoded(const Array& array) {
  std::string bytes;
  for (double value : array.values) {
    char raw[8];
    if (array.single) {
      const float f = static_cast<float>(value);
      std::memcpy(raw, &f, 4);
      bytes.append(raw, 4);
    } else {
      std::memcpy(raw, &value, 8);
      bytes.append(raw, 8);
    }
  }
  if (array.zlib) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
             static_cast<uLong>(bytes.size()));
    bytes = packed.substr(0, size);
  }
  return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

std::string ArrayXml(const Array& array, const char* kind) {
  const std::string text = Encoded(array);
  return "<binaryDataArray encodedLength=\"" + std::to_string(text.size() + array.lengthOffset) + "\">" +
         (array.single ? R"(<cvParam cvRef="MS" accession="MS:1000521" name="32-bit float" value=""/>)"
                       : R"(<cvParam cvRef="MS" accession="MS:1000523" name="64-bit float" value=""/>)") +
         (array.zlib ? R"(<cvParam cvRef="MS" accession="MS:1000574" name="zlib compression" value=""/>)"
                     : R"(<cvParam cvRef="MS" accession="MS:1000576" name="no compression" value=""/>)") +
         kind + "<binary>" + text + "</binary></binaryDataArray>\n";
}

// An unindexed mzML of one timed MS1 scan.
std::string MzMl(const Array& mz, const Array& intensity, int length) {
  return std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<mzML xmlns="http://psi.hupo.org/ms/mzml" id="t" version="1.1.0">
<cvList count="2"><cv id="MS" fullName="MS" URI="https://example.org/psi-ms.obo"/><cv id="UO" fullName="UO" URI="https://example.org/uo.obo"/></cvList>
<fileDescription><fileContent><cvParam cvRef="MS" accession="MS:1000579" name="MS1 spectrum" value=""/></fileContent></fileDescription>
<softwareList count="1"><software id="s" version="1"><cvParam cvRef="MS" accession="MS:1000799" name="custom unreleased software tool" value="t"/></software></softwareList>
<instrumentConfigurationList count="1"><instrumentConfiguration id="IC"><cvParam cvRef="MS" accession="MS:1000031" name="instrument model" value=""/></instrumentConfiguration></instrumentConfigurationList>
<dataProcessingList count="1"><dataProcessing id="d"><processingMethod order="0" softwareRef="s"><cvParam cvRef="MS" accession="MS:1000544" name="Conversion to mzML" value=""/></processingMethod></dataProcessing></dataProcessingList>
<run id="t" defaultInstrumentConfigurationRef="IC">
<spectrumList count="1" defaultDataProcessingRef="d">
<spectrum index="0" id="scan=1" defaultArrayLength=")") +
         std::to_string(length) + R"(">
<cvParam cvRef="MS" accession="MS:1000511" name="ms level" value="1"/>
<cvParam cvRef="MS" accession="MS:1000130" name="positive scan" value=""/>
<cvParam cvRef="MS" accession="MS:1000127" name="centroid spectrum" value=""/>
<scanList count="1"><cvParam cvRef="MS" accession="MS:1000795" name="no combination" value=""/>
<scan><cvParam cvRef="MS" accession="MS:1000016" name="scan start time" value="0.5" unitCvRef="UO" unitAccession="UO:0000031" unitName="minute"/></scan></scanList>
<binaryDataArrayList count="2">
)" + ArrayXml(mz, R"(<cvParam cvRef="MS" accession="MS:1000514" name="m/z array" value=""/>)") +
         ArrayXml(intensity, R"(<cvParam cvRef="MS" accession="MS:1000515" name="intensity array" value=""/>)") +
         "</binaryDataArrayList>\n</spectrum>\n</spectrumList>\n</run>\n</mzML>\n";
}

struct DecodingCase {
  const char* name;
  Array mz;
  Array intensity;
  int length;                 // the defaultArrayLength written
  std::vector<Peak> peaks;    // none when the scan is refused
  const char* reason = "";    // a piece of the refusal
};
void PrintTo(const DecodingCase& c, std::ostream* out) { *out << c.name; }

class RunDecodingTest : public ::testing::TestWithParam<DecodingCase> {};

TEST_P(RunDecodingTest, ReadsTheScanAsTheLibraryDoes) {
  const DecodingCase& c = GetParam();
  QTemporaryDir folder;
  const QString path = folder.filePath("run.mzML");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray::fromStdString(MzMl(c.mz, c.intensity, c.length)));
  file.close();
  const auto list = ReadAllSpectra(path);
  ASSERT_TRUE(list.ok()) << list.message().toStdString();
  if (c.peaks.empty()) {
    EXPECT_TRUE(list->spectra.empty());
    ASSERT_EQ(list->skipped.size(), 1u);
    const std::string message = list->skipped[0].message.toStdString();
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    return;
  }
  ASSERT_EQ(list->spectra.size(), 1u);
  const Spectrum& scan = list->spectra[0];
  EXPECT_EQ(scan.msLevel, 1);
  EXPECT_EQ(scan.retentionTime, 30.0);  // 0.5 min
  ASSERT_EQ(scan.peaks.size(), c.peaks.size());
  for (std::size_t i = 0; i < c.peaks.size(); ++i) {
    EXPECT_EQ(scan.peaks[i].mz, c.peaks[i].mz) << i;
    EXPECT_EQ(scan.peaks[i].intensity, c.peaks[i].intensity) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scans, RunDecodingTest,
    ::testing::Values(
        DecodingCase{"plain_doubles", {{195.087652, 217.069597}}, {{1.5e6, 3e5}}, 2, {{195.087652, 1.5e6}, {217.069597, 3e5}}},
        // 195.087652 as the nearest float is 195.087646484375.
        DecodingCase{"single_floats", {{195.087652, 217.0625}, true}, {{1.5e6, 3e5}, true}, 2,
                     {{195.087646484375, 1.5e6}, {217.0625, 3e5}}},
        DecodingCase{"zlib_packed", {{195.087652, 217.069597}, false, true}, {{1.5e6, 3e5}, false, true}, 2,
                     {{195.087652, 1.5e6}, {217.069597, 3e5}}},
        DecodingCase{"no_intensity_left_out", {{100.5, 195.087652, 217.069597}}, {{0.0, 1.5e6, -0.0}}, 3,
                     {{195.087652, 1.5e6}}},
        DecodingCase{"fewer_numbers_than_said", {{195.087652, 217.069597}}, {{1.5e6, 3e5}}, 3, {},
                     "expected array of size 3"},
        DecodingCase{"encoded_length_not_as_said", {{195.087652, 217.069597}, false, false, 4}, {{1.5e6, 3e5}}, 2, {},
                     "encoded lengths differ"}),
    [](const auto& info) { return std::string(info.param.name); });

// The base64 of arrays, padded or not: 32-bit floats 1, 2 and 0.5 are the
// bytes 0000803F 00000040 0000003F.
struct Base64Case {
  const char* name;
  const char* text;
  std::vector<double> values;  // none: not base64
};
void PrintTo(const Base64Case& c, std::ostream* out) { *out << c.name; }

class ArrayBase64Test : public ::testing::TestWithParam<Base64Case> {};

TEST_P(ArrayBase64Test, DecodesThePlainFormsAndRefusesTheRest) {
  const Base64Case& c = GetParam();
  detail::RunSpectrumHeader header;
  for (const auto content : {detail::EncodedArray::Content::kMz, detail::EncodedArray::Content::kIntensity}) {
    detail::EncodedArray array;
    array.content = content;
    array.doublePrecision = false;
    array.base64 = c.text;
    header.arrays.push_back(array);
  }
  QString problem;
  const auto peaks = detail::DecodeArrays(header, problem);
  if (c.values.empty()) {
    EXPECT_FALSE(peaks);
    EXPECT_EQ(problem.toStdString(), "a binary array is not base64");
    return;
  }
  ASSERT_TRUE(peaks) << problem.toStdString();
  std::vector<double> mz;
  for (const Peak& peak : *peaks) mz.push_back(peak.mz);
  EXPECT_EQ(mz, c.values);
}

INSTANTIATE_TEST_SUITE_P(Texts, ArrayBase64Test,
                         ::testing::Values(Base64Case{"three_floats", "AACAPwAAAEAAAAA/", {1, 2, 0.5}},
                                           Base64Case{"one_pad", "AACAPwAAAEA=", {1, 2}},
                                           Base64Case{"two_pads", "AACAPw==", {1}},
                                           Base64Case{"a_character_outside", "AAC*Pw==", {}},
                                           Base64Case{"pad_inside", "AA=APw==", {}},
                                           Base64Case{"three_pads", "A===", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every run among the fixtures, read here and by the field library alone:
// each spectrum both give has the same level, time, precursor, charge and
// peaks, whichever of the two decoded its arrays.
class LibraryAgreementTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LibraryAgreementTest, EverySpectrumIsWhatTheLibraryGives) {
  const QString path = QStringLiteral(VELMORA_SPECTRA_TESTDATA "/") + QString::fromUtf8(GetParam());
  const auto list = ReadAllSpectra(path);
  ASSERT_TRUE(list.ok()) << list.message().toStdString();
  ASSERT_FALSE(list->spectra.empty());
  pappso::MsFileAccessor accessor(path, QStringLiteral("run"));
  const pappso::MsRunReaderSPtr reader = accessor.msRunReaderSp(accessor.getMsRunIds().front());
  int compared = 0;
  for (const Spectrum& spectrum : list->spectra) {
    const auto index = static_cast<std::size_t>(spectrum.index - 1);
    pappso::QualifiedMassSpectrum q;
    try {
      q = reader->qualifiedMassSpectrum(index, true);
    } catch (const std::exception&) {
      continue;  // a spectrum the library refuses is read here alone
    }
    ++compared;
    const std::string where = "spectrum " + std::to_string(spectrum.index);
    EXPECT_EQ(spectrum.msLevel, static_cast<int>(q.getMsLevel())) << where;
    ASSERT_TRUE(spectrum.retentionTime) << where;
    EXPECT_EQ(*spectrum.retentionTime, q.getRtInSeconds()) << where;
    // The library gives a selected ion without an m/z as one of m/z 0.
    const auto& precursors = q.getPrecursorIonData();
    const bool precursor = !precursors.empty() && precursors.front().mz > 0;
    EXPECT_EQ(spectrum.precursorMz.has_value(), precursor) << where;
    if (precursor && spectrum.precursorMz) {
      EXPECT_EQ(*spectrum.precursorMz, precursors.front().mz) << where;
      EXPECT_EQ(spectrum.precursorCharge ? std::abs(*spectrum.precursorCharge) : 0, static_cast<int>(precursors.front().charge))
          << where;
    }
    std::vector<Peak> library;
    for (const pappso::DataPoint& point : *q.getMassSpectrumCstSPtr()) library.push_back(Peak{point.x, point.y});
    std::stable_sort(library.begin(), library.end(), [](const Peak& a, const Peak& b) { return a.mz < b.mz; });
    EXPECT_EQ(spectrum.peaks, library) << where;
  }
  EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, LibraryAgreementTest,
                         ::testing::Values("run.mzML", "run.mzML.gz", "run_zlib.mzML", "run_float32.mzML", "run_numpress.mzML",
                                           "run_bad_numbers.mzML", "bad_array.mzML", "run.mzXML", "run.mzXML.gz"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

}  // namespace
}  // namespace velmora::spectra
