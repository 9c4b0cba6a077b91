// The arrays of timed scans, which the run reader decodes itself, read as
// the field library reads them: the numbers as written, the points of
// no intensity left out, an array of another length or encoded length than
// the file says refused with the library's reason.

#include "run_headers.h"
#include "spectrum_reading.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <pappsomspp/massspectrum/qualifiedmassspectrum.h>
#include <pappsomspp/msfile/msfileaccessor.h>
#include <pappsomspp/msrun/msrunreader.h>

#include <libmsnumpress/MSNumpress.hpp>
#include <zlib.h>

#include <gmock/gmock.h>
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
  // Cases fill these fields by position, so their order is part of the test tables: {{1.5e6, 3e5},
  // false, true} means doubles, zlib-packed, with a true encodedLength.
  std::vector<double> values;
  bool single = false;
  bool zlib = false;
  // Two doubles are 16 bytes and so 24 base64 characters. An offset of 4 makes the file say 28
  // while the text itself stays intact, which isolates the length check from the decoding.
  int lengthOffset = 0;   // added to the encodedLength written
};

// Copies the numbers in the byte order of the machine, so the little-endian result that mzML asks
// for holds on little-endian hosts.
std::string Encoded(const Array& array) {
  std::string bytes;
  for (double value : array.values) {
    char raw[8];
    if (array.single) {
      // Narrowing rounds to the nearest float, so a case with single arrays has to expect the
      // rounded value and not the one it lists.
      const float f = static_cast<float>(value);
      std::memcpy(raw, &f, 4);
      bytes.append(raw, 4);
    } else {
      std::memcpy(raw, &value, 8);
      bytes.append(raw, 8);
    }
  }
  if (array.zlib) {
    // compressBound gives the worst-case size for the buffer. compress then overwrites size with
    // the bytes really used, and the cut below drops the unused zeros, which would otherwise be
    // encoded and counted as well.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
             static_cast<uLong>(bytes.size()));
    bytes = packed.substr(0, size);
  }
  return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

// kind is the finished cvParam element that says whether the array holds m/z or intensity. It is
// pasted in unescaped, as is the base64 text, whose alphabet needs no escaping in XML.
std::string ArrayXml(const Array& array, const char* kind) {
  // encodedLength counts base64 characters, not the raw or packed bytes, so the text has to exist
  // before the opening tag can be written.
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
  // length goes into defaultArrayLength without a look at the arrays, which lets a case claim 3
  // points while its arrays carry 2.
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

// An empty peaks list selects the refusal branch of the test. A scan that reads well but ends up
// with no peaks can therefore not be expressed by this struct.
struct DecodingCase {
  const char* name;
  Array mz;
  Array intensity;
  int length;                 // the defaultArrayLength written
  std::vector<Peak> peaks;    // none when the scan is refused
  // Searched for as a substring of the message, so a case need not repeat the place and file name
  // around it. A refusal case has to set it, or the test does not tell one refusal from another.
  const char* reason = "";    // a piece of the refusal
};
// GoogleTest finds this by argument-dependent lookup and prints the case by its name in failure
// output.
void PrintTo(const DecodingCase& c, std::ostream* out) { *out << c.name; }

class RunDecodingTest : public ::testing::TestWithParam<DecodingCase> {};

// Takes each case through a real file and the public ReadAllSpectra, so header parsing, array
// decoding and the collecting of skipped scans are tested together.
TEST_P(RunDecodingTest, ReadsTheScanAsTheLibraryDoes) {
  const DecodingCase& c = GetParam();
  QTemporaryDir folder;
  const QString path = folder.filePath("run.mzML");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray::fromStdString(MzMl(c.mz, c.intensity, c.length)));
  // Closing flushes the buffered bytes, which has to happen before the reader opens the same path.
  file.close();
  const auto list = ReadAllSpectra(path);
  ASSERT_TRUE(list.ok()) << list.message().toStdString();
  // A refused scan does not fail the run: the list is still ok, the scan is missing from spectra,
  // and its failure stands in skipped.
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
    // Compared without a tolerance on purpose, since decoding only reinterprets bytes. The float
    // case expects 195.087646484375, the float widened back to double, and would fail if the
    // reader rounded it to a shorter number.
    EXPECT_EQ(scan.peaks[i].mz, c.peaks[i].mz) << i;
    EXPECT_EQ(scan.peaks[i].intensity, c.peaks[i].intensity) << i;
  }
}

// In no_intensity_left_out both 0.0 and -0.0 count as no intensity, so three points leave one
// peak. In fewer_numbers_than_said the encodedLength is right and just the count is wrong: 2
// numbers against a stated 3. encoded_length_not_as_said is the reverse, with the count right and
// the m/z text's stated length 4 too large.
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
  // Expected as m/z in the order of the text. The list 1, 2, 0.5 is not ascending, so the test
  // also pins that DecodeArrays itself does not sort.
  std::vector<double> values;  // none: not base64
};
void PrintTo(const Base64Case& c, std::ostream* out) { *out << c.name; }

class ArrayBase64Test : public ::testing::TestWithParam<Base64Case> {};

// Skips the XML and hands DecodeArrays a header built by hand, so that malformed base64 reaches
// the decoder directly.
TEST_P(ArrayBase64Test, DecodesThePlainFormsAndRefusesTheRest) {
  const Base64Case& c = GetParam();
  detail::RunSpectrumHeader header;
  // The same text serves as m/z and as intensity, which gives both arrays the same count. The
  // numbers used are above 0, so no point drops out for lack of intensity and the m/z list can be
  // compared whole.
  for (const auto content : {detail::EncodedArray::Content::kMz, detail::EncodedArray::Content::kIntensity}) {
    detail::EncodedArray array;
    array.content = content;
    array.doublePrecision = false;
    array.base64 = c.text;
    header.arrays.push_back(array);
  }
  QString problem;
  const auto peaks = detail::DecodeArrays(header, problem);
  // The exact message matters here: bad base64 must be reported as such and not surface later as
  // an array of the wrong length.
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

// Four characters carry three bytes, and each pad takes one away: 16 characters give 12 bytes or
// three floats, 12 with one pad give 8 bytes or two, and 8 with two pads give 4 bytes or one.
// "A===" is refused because a single character carries 6 bits, less than one byte.
INSTANTIATE_TEST_SUITE_P(Texts, ArrayBase64Test,
                         ::testing::Values(Base64Case{"three_floats", "AACAPwAAAEAAAAA/", {1, 2, 0.5}},
                                           Base64Case{"one_pad", "AACAPwAAAEA=", {1, 2}},
                                           Base64Case{"two_pads", "AACAPw==", {1}},
                                           Base64Case{"a_character_outside", "AAC*Pw==", {}},
                                           Base64Case{"pad_inside", "AA=APw==", {}},
                                           Base64Case{"three_pads", "A===", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run read here and by the field library alone: each spectrum both give
// has the same level, time, precursor, charge and peaks, whichever of the
// two decoded its arrays.
void ExpectTheLibrarysSpectra(const QString& path) {
  const auto list = ReadAllSpectra(path);
  // A failing ASSERT returns from this helper alone, not from the test that called it, so a loop
  // over several files goes on to the next one.
  ASSERT_TRUE(list.ok()) << list.message().toStdString();
  ASSERT_FALSE(list->spectra.empty());
  pappso::MsFileAccessor accessor(path, QStringLiteral("run"));
  // Takes the first run of the file, so a file given to this helper must hold at least one run the
  // library can list.
  const pappso::MsRunReaderSPtr reader = accessor.msRunReaderSp(accessor.getMsRunIds().front());
  int compared = 0;
  for (const Spectrum& spectrum : list->spectra) {
    // Spectrum::index counts from 1, the library's spectrum index from 0.
    const auto index = static_cast<std::size_t>(spectrum.index - 1);
    pappso::QualifiedMassSpectrum q;
    try {
      q = reader->qualifiedMassSpectrum(index, true);
    } catch (const std::exception&) {
      continue;  // a spectrum the library refuses is read here alone
    }
    // Counted because refused spectra are passed over: without the check at the end, a file of
    // which the library refuses everything would pass with nothing compared.
    ++compared;
    const std::string where = "spectrum " + std::to_string(spectrum.index);
    EXPECT_EQ(spectrum.msLevel, static_cast<int>(q.getMsLevel())) << where;
    // An ASSERT and not an EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(spectrum.retentionTime) << where;
    EXPECT_EQ(*spectrum.retentionTime, q.getRtInSeconds()) << where;
    // The library gives a selected ion without an m/z as one of m/z 0.
    const auto& precursors = q.getPrecursorIonData();
    const bool precursor = !precursors.empty() && precursors.front().mz > 0;
    EXPECT_EQ(spectrum.precursorMz.has_value(), precursor) << where;
    if (precursor && spectrum.precursorMz) {
      EXPECT_EQ(*spectrum.precursorMz, precursors.front().mz) << where;
      // Only the size of the charge is compared, since ours may carry the sign of the polarity. A
      // missing charge is matched against the library's 0.
      EXPECT_EQ(spectrum.precursorCharge ? std::abs(*spectrum.precursorCharge) : 0, static_cast<int>(precursors.front().charge))
          << where;
    }
    std::vector<Peak> library;
    for (const pappso::DataPoint& point : *q.getMassSpectrumCstSPtr()) library.push_back(Peak{point.x, point.y});
    // The peaks read here are expected in ascending m/z, while the library's points are taken as
    // it gives them. One mixed scan lists 163.0390 before 145.0284 and would differ without the
    // sort. A stable sort keeps peaks of equal m/z in their given order.
    std::stable_sort(library.begin(), library.end(), [](const Peak& a, const Peak& b) { return a.mz < b.mz; });
    EXPECT_EQ(spectrum.peaks, library) << where;
  }
  EXPECT_GT(compared, 0);
}

class LibraryAgreementTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LibraryAgreementTest, EverySpectrumIsWhatTheLibraryGives) {
  // The folder macro has to expand to a string literal, because it is joined to "/" at compile
  // time.
  ExpectTheLibrarysSpectra(QStringLiteral(VELMORA_SPECTRA_TESTDATA "/") + QString::fromUtf8(GetParam()));
}

// Runs of MS1 and MS2 scans in every plain encoding (32- and 64-bit, zlib
// or not, minutes or seconds, points of no intensity, a precursor with and
// without charge and intensity), as mzML and as mzXML; the mzML with
// MS-Numpress arrays too.
std::string EncodedNumbers(const std::vector<double>& values, bool single, bool zlib, bool bigEndian) {
  // lengthOffset is left at 0, so the mixed runs state true lengths.
  Array array{values, single, zlib};
  if (!bigEndian) return Encoded(array);
  QByteArray bytes;
  for (double value : values) {
    char raw[8];
    if (single) {
      // qToBigEndian writes the most significant byte first whatever the host's order, so this
      // branch does not depend on the machine.
      qToBigEndian(static_cast<float>(value), raw);
      bytes.append(raw, 4);
    } else {
      qToBigEndian(value, raw);
      bytes.append(raw, 8);
    }
  }
  if (zlib) bytes = qCompress(bytes).mid(4);  // qCompress puts the length first
  return bytes.toBase64().toStdString();
}

// One scan described apart from any file format, so that the mzML and mzXML writers below produce
// the same content from one table.
struct MixedScan {
  int level;
  bool single;
  bool zlib;
  std::vector<double> mz;
  std::vector<double> intensity;
  // mzML only: the m/z by MS-Numpress linear prediction and the intensities
  // by its positive integers (1) or short logged floats (2), any zlib after.
  int numpress = 0;
};
// Position matters as well as content. The writers derive polarity, time and precursor m/z from
// the index, mzML its time unit too, and the entry at index 2 gets the charge and intensity, so it
// must stay at level 2. Inserting a scan shifts these for the ones after it.
const MixedScan kMixedScans[] = {
    {1, false, false, {100.5, 195.087652, 217.069597}, {1e4, 1.5e6, 0.0}},
    {2, true, false, {69.0447, 110.0713, 138.0662}, {2e3, 0.0, 4.5e4}},
    {2, false, true, {83.0604, 138.0662, 195.0877}, {7e2, 3.1e4, 1.2e5}},
    {1, true, true, {181.0713, 203.0532}, {8.5e5, 1.25e5}},
    {2, true, true, {163.0390, 145.0284}, {6e3, 2.5e4}},
    {2, false, false, {69.0447, 110.0713, 138.0662}, {2e3, 0.0, 4.5e4}, 1},
    {1, false, true, {181.0713, 203.0532, 250.1}, {8.5e5, 1.25e5, 3.3e3}, 2},
};
// Must equal the number of entries with numpress set, since the mzXML scan count and the expected
// sizes subtract it: 7 - 2 = 5.
constexpr int kNumpressScans = 2;  // the last ones

// An array by MS-Numpress, zlib-packed if asked, in base64, with its terms.
std::string NumpressArray(const std::vector<double>& values, int kind, bool zlib, std::string& terms) {
  // kind 0 is the linear form for m/z; 1 and 2 are the intensity forms of MixedScan::numpress.
  // These encodings can round, which does no harm here because the test compares two decodings of
  // the same bytes and not the numbers in the table.
  std::vector<unsigned char> packed;
  using ms::numpress::MSNumpress::encodeLinear;
  if (kind == 0) {
    // The fixed point is the scale by which numbers become integers. It is computed from the
    // values themselves, to keep as much precision as they allow.
    encodeLinear(values, packed, ms::numpress::MSNumpress::optimalLinearFixedPoint(values.data(), values.size()));
    terms = zlib ? R"(<cvParam cvRef="MS" accession="MS:1002746" name="MS-Numpress linear prediction compression followed by zlib compression" value=""/>)"
                 : R"(<cvParam cvRef="MS" accession="MS:1002312" name="MS-Numpress linear prediction compression" value=""/>)";
  } else if (kind == 1) {
    ms::numpress::MSNumpress::encodePic(values, packed);
    terms = zlib ? R"(<cvParam cvRef="MS" accession="MS:1002747" name="MS-Numpress positive integer compression followed by zlib compression" value=""/>)"
                 : R"(<cvParam cvRef="MS" accession="MS:1002313" name="MS-Numpress positive integer compression" value=""/>)";
  } else {
    ms::numpress::MSNumpress::encodeSlof(values, packed, ms::numpress::MSNumpress::optimalSlofFixedPoint(values.data(), values.size()));
    terms = zlib ? R"(<cvParam cvRef="MS" accession="MS:1002748" name="MS-Numpress short logged float compression followed by zlib compression" value=""/>)"
                 : R"(<cvParam cvRef="MS" accession="MS:1002314" name="MS-Numpress short logged float compression" value=""/>)";
  }
  QByteArray bytes(reinterpret_cast<const char*>(packed.data()), static_cast<qsizetype>(packed.size()));
  if (zlib) bytes = qCompress(bytes).mid(4);  // qCompress puts the length first
  return bytes.toBase64().toStdString();
}

// Returns an empty path if the file cannot be opened, which callers check before reading. On
// success the local QFile closes as it goes out of scope, so the bytes are on disk when the caller
// gets the path.
QString WriteMixedMzMl(const QString& path) {
  std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<mzML xmlns="http://psi.hupo.org/ms/mzml" id="t" version="1.1.0">
<cvList count="2"><cv id="MS" fullName="MS" URI="https://example.org/psi-ms.obo"/><cv id="UO" fullName="UO" URI="https://example.org/uo.obo"/></cvList>
<fileDescription><fileContent/></fileDescription>
<softwareList count="1"><software id="s" version="1"/></softwareList>
<instrumentConfigurationList count="1"><instrumentConfiguration id="IC"/></instrumentConfigurationList>
<dataProcessingList count="1"><dataProcessing id="d"/></dataProcessingList>
<run id="t" defaultInstrumentConfigurationRef="IC"><spectrumList count=")" + std::to_string(std::size(kMixedScans)) +
                    R"(" defaultDataProcessingRef="d">
)";
  int index = 0;
  for (const MixedScan& scan : kMixedScans) {
    const std::string n = std::to_string(index);
    // Odd scans are negative with times in minutes, even ones positive with times in seconds.
    // Index 0 starts at 0.37 s and index 1 at 0.74 min, which is 44.4 s, so a reader that ignored
    // the unit would disagree with the library.
    xml += "<spectrum index=\"" + n + "\" id=\"scan=" + std::to_string(index + 1) + "\" defaultArrayLength=\"" +
           std::to_string(scan.mz.size()) + "\">\n<cvParam cvRef=\"MS\" accession=\"MS:1000511\" name=\"ms level\" value=\"" +
           std::to_string(scan.level) + "\"/>\n" +
           (index % 2 ? R"(<cvParam cvRef="MS" accession="MS:1000129" name="negative scan" value=""/>)"
                      : R"(<cvParam cvRef="MS" accession="MS:1000130" name="positive scan" value=""/>)") +
           "\n<scanList count=\"1\"><scan><cvParam cvRef=\"MS\" accession=\"MS:1000016\" name=\"scan start time\" value=\"" +
           std::to_string(0.37 * (index + 1)) + "\" unitCvRef=\"UO\" unitAccession=\"" + (index % 2 ? "UO:0000031" : "UO:0000010") +
           "\"/></scan></scanList>\n";
    // The precursor m/z is 195.0877 plus the index, so a precursor attached to the wrong scan
    // shows up. At index 2 it is 197.0877 with charge 2; the other MS2 scans leave the charge out,
    // to test its absence.
    if (scan.level == 2) {
      xml += R"(<precursorList count="1"><precursor><selectedIonList count="1"><selectedIon><cvParam cvRef="MS" accession="MS:1000744" name="selected ion m/z" value=")" +
             std::to_string(195.0877 + index) + "\"/>" +
             (index == 2 ? R"(<cvParam cvRef="MS" accession="MS:1000041" name="charge state" value="2"/><cvParam cvRef="MS" accession="MS:1000042" name="peak intensity" value="1.5e5"/>)"
                         : "") +
             "</selectedIon></selectedIonList><activation/></precursor></precursorList>\n";
    }
    xml += "<binaryDataArrayList count=\"2\">\n";
    for (const bool intensity : {false, true}) {
      // This is the term for plain arrays. For a numpress scan NumpressArray replaces it, because
      // one numpress term also says whether zlib follows. The text must therefore be made before
      // the element that uses the term is put together.
      std::string compression = scan.zlib ? R"(<cvParam cvRef="MS" accession="MS:1000574" name="zlib compression" value=""/>)"
                                          : R"(<cvParam cvRef="MS" accession="MS:1000576" name="no compression" value=""/>)";
      const std::string text = scan.numpress ? NumpressArray(intensity ? scan.intensity : scan.mz, intensity ? scan.numpress : 0,
                                                             scan.zlib, compression)
                                             : EncodedNumbers(intensity ? scan.intensity : scan.mz, scan.single, scan.zlib, false);
      xml += "<binaryDataArray encodedLength=\"" + std::to_string(text.size()) + "\">" +
             (scan.single ? R"(<cvParam cvRef="MS" accession="MS:1000521" name="32-bit float" value=""/>)"
                          : R"(<cvParam cvRef="MS" accession="MS:1000523" name="64-bit float" value=""/>)") +
             compression +
             (intensity ? R"(<cvParam cvRef="MS" accession="MS:1000515" name="intensity array" value=""/>)"
                        : R"(<cvParam cvRef="MS" accession="MS:1000514" name="m/z array" value=""/>)") +
             "<binary>" + text + "</binary></binaryDataArray>\n";
    }
    xml += "</binaryDataArrayList>\n</spectrum>\n";
    ++index;
  }
  xml += "</spectrumList>\n</run>\n</mzML>\n";
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return QString();
  file.write(QByteArray::fromStdString(xml));
  return path;
}

QString WriteMixedMzXml(const QString& path) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                    "<mzXML xmlns=\"http://sashimi.sourceforge.net/schema_revision/mzXML_3.2\">\n<msRun scanCount=\"" +
                    std::to_string(std::size(kMixedScans) - kNumpressScans) + "\">\n";
  int index = 0;
  for (const MixedScan& scan : kMixedScans) {
    // Skipped without advancing index. As the numpress scans stand last, the remaining ones keep
    // the same numbers, polarity and precursor as in the mzML file.
    if (scan.numpress) continue;
    // mzXML packs both arrays as one, m/z and intensity in turn: 100.5, 1e4, 195.087652, 1.5e6 and
    // so on. peaksCount below counts pairs, not numbers.
    std::vector<double> pairs;
    for (std::size_t i = 0; i < scan.mz.size(); ++i) {
      pairs.push_back(scan.mz[i]);
      pairs.push_back(scan.intensity[i]);
    }
    // Times are in seconds for all scans here, so index 1 starts at 0.74 s and not at 44.4 s as in
    // the mzML file. Each file is compared with the library's reading of itself, not with the
    // other file.
    xml += "<scan num=\"" + std::to_string(index + 1) + "\" msLevel=\"" + std::to_string(scan.level) + "\" peaksCount=\"" +
           std::to_string(scan.mz.size()) + "\" polarity=\"" + (index % 2 ? "-" : "+") + "\" retentionTime=\"PT" +
           std::to_string(0.37 * (index + 1)) + "S\">\n";
    if (scan.level == 2)
      xml += std::string("<precursorMz") + (index == 2 ? " precursorCharge=\"2\" precursorIntensity=\"1.5e5\"" : "") + ">" +
             std::to_string(195.0877 + index) + "</precursorMz>\n";
    // "network" means big-endian, which is why EncodedNumbers is called with bigEndian set.
    xml += "<peaks precision=\"" + std::string(scan.single ? "32" : "64") + "\" byteOrder=\"network\" contentType=\"m/z-int\" compressionType=\"" +
           (scan.zlib ? "zlib" : "none") + "\" compressedLen=\"0\">" + EncodedNumbers(pairs, scan.single, scan.zlib, true) +
           "</peaks>\n</scan>\n";
    ++index;
  }
  xml += "</msRun>\n</mzXML>\n";
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return QString();
  file.write(QByteArray::fromStdString(xml));
  return path;
}

TEST(LibraryAgreementTest, RunsOfEveryPlainEncodingAreWhatTheLibraryGives) {
  QTemporaryDir folder;
  // Both files are written before the first pass of the loop, into a folder that outlives it.
  for (const QString& path : {WriteMixedMzMl(folder.filePath("mixed.mzML")), WriteMixedMzXml(folder.filePath("mixed.mzXML"))}) {
    SCOPED_TRACE(path.toStdString());
    ASSERT_FALSE(path.isEmpty());
    const auto list = ReadAllSpectra(path);
    ASSERT_TRUE(list.ok()) << list.message().toStdString();
    const bool mzXml = path.endsWith(u"mzXML");
    // The number of spectra and the empty skipped list are checked here because the comparison
    // that follows walks just the spectra it was given and would not notice a lost one.
    EXPECT_EQ(list->spectra.size(), std::size(kMixedScans) - (mzXml ? kNumpressScans : 0));
    EXPECT_TRUE(list->skipped.empty());
    ExpectTheLibrarysSpectra(path);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, LibraryAgreementTest,
                         ::testing::Values("run.mzML", "run.mzML.gz", "run_zlib.mzML", "run_float32.mzML", "run_numpress.mzML",
                                           "run_bad_numbers.mzML", "bad_array.mzML", "run.mzXML", "run.mzXML.gz"),
                         [](const auto& info) {
                           // GoogleTest accepts letters, digits and underscores in a test name, so
                           // "run.mzML.gz" becomes "run_mzML_gz". File names that differ only in
                           // punctuation would collide.
                           std::string name = info.param;
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

// A run that ends whole but whose XML breaks further on is read in one pass:
// the spectra before the fault are handed over, then the run is refused where
// its XML breaks (here an attribute given twice at the start of the third
// spectrum), by the message of a run refused whole.
TEST(RunXmlFaultTest, AFaultPastTheFirstSpectraRefusesTheRunWhereItStands) {
  QTemporaryDir folder;
  const QString path = WriteMixedMzMl(folder.filePath("run.mzML"));
  ASSERT_FALSE(path.isEmpty());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray text = file.readAll();
  // The index attribute counts from 0, so this is the third spectrum.
  const QByteArray third = "<spectrum index=\"2\"";
  const qsizetype at = text.indexOf(third);
  ASSERT_GE(at, 0);
  // Line breaks before the tag plus one give its line, counted from 1. The inserted attribute
  // holds no line break, so the number also holds for the changed text.
  const int line = static_cast<int>(text.first(at).count('\n')) + 1;
  text.insert(at + third.size(), " index=\"2\"");
  // Reading left the position at the end of the file. Emptying it first makes the write replace
  // the old text instead of following it.
  ASSERT_TRUE(file.resize(0));
  file.write(text);
  file.close();
  class Collector : public SpectrumHandler {
   public:
    Flow Take(Spectrum spectrum) override {
      indices.push_back(spectrum.index);
      // Going on after each spectrum is what lets the reader reach the fault; a handler that
      // stopped early would end the reading before it.
      return Flow::kContinue;
    }
    std::vector<int> indices;
  } collector;
  const auto summary = ReadSpectra(path, collector);
  ASSERT_FALSE(summary.ok());
  EXPECT_EQ(summary.message().toStdString(),
            path.toStdString() + ": cannot be read as mzML (the file is cut short or damaged): its XML is not well-formed "
                                 "(Attribute 'index' redefined, read up to line " + std::to_string(line) + ")");
  // Numbered from 1, these are the two spectra before the fault. The run fails as a whole, yet
  // what was handed over stays with the handler.
  EXPECT_EQ(collector.indices, (std::vector<int>{1, 2}));
}

// An indexed run cut short after its spectra, before its index: it ends in
// </mzML>, not in its root's end tag, and is refused whole.
TEST(RunXmlFaultTest, AnIndexedRunCutShortBeforeItsIndexIsRefusedWhole) {
  QTemporaryDir folder;
  const QString path = WriteMixedMzMl(folder.filePath("run.mzML"));
  ASSERT_FALSE(path.isEmpty());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray text = file.readAll();
  const qsizetype root = text.indexOf("<mzML ");
  ASSERT_GE(root, 0);
  // Opens a new root around the mzML element and leaves it unclosed. It goes in front of "<mzML "
  // and not at the top, because the XML declaration has to stay first.
  text.insert(root, "<indexedmzML xmlns=\"http://psi.hupo.org/ms/mzml\">\n");
  ASSERT_TRUE(text.trimmed().endsWith("</mzML>"));
  ASSERT_TRUE(file.resize(0));
  file.write(text);
  file.close();
  class Counter : public SpectrumHandler {
   public:
    Flow Take(Spectrum) override {
      ++taken;
      return Flow::kContinue;
    }
    int taken = 0;
  } counter;
  const auto summary = ReadSpectra(path, counter);
  ASSERT_FALSE(summary.ok());
  // Just the start is compared, so that the parser's position after its reason is left open.
  EXPECT_THAT(summary.message().toStdString(),
              ::testing::StartsWith(path.toStdString() + ": cannot be read as mzML (the file is cut short or damaged): its "
                                                         "XML is not well-formed (Premature end of document"));
  // Unlike the fault in the middle of a run above, a missing end is expected to be found before
  // any spectrum is handed over.
  EXPECT_EQ(counter.taken, 0);
}

}  // namespace
}  // namespace velmora::spectra
