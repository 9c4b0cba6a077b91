// Arrays that unpack past what one array or one spectrum may hold: a few
// kilobytes of zlib that stand for a hundred megabytes of zeros. The
// spectrum is refused with the limit it passed, named as other bad spectra
// are, whichever decoder would have read it, and the run's other spectra
// are read.

#include "run_headers.h"
#include "spectrum_reading.h"

#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace velmora::spectra {
namespace {

// Plain bytes of an array: zeros, or the numbers given as 64-bit floats.
struct Array {
  const char* kind;                // the accession of its content
  long long zeros = 0;             // zero bytes, zlib-packed
  std::vector<double> values = {};  // else these, plain
  // Else numpress linear numbers after the first two, zlib-packed: each
  // half byte 8 is one number that follows the line of those before it.
  long long numpressNumbers = 0;
};

// A start, then a run of one byte, deflated a megabyte at a time: quick
// even for hundreds of megabytes.
std::string Packed(long long bytes, char fill = '\0', const std::string& start = {}) {
  z_stream stream{};
  deflateInit(&stream, 1);
  const std::string piece(1 << 20, fill);
  std::string packed;
  char out[1 << 16];
  const auto feed = [&](const char* data, std::size_t size, int flush) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(size);
    do {
      stream.next_out = reinterpret_cast<Bytef*>(out);
      stream.avail_out = sizeof out;
      deflate(&stream, flush);
      packed.append(out, sizeof out - stream.avail_out);
    } while (stream.avail_out == 0);
  };
  feed(start.data(), start.size(), Z_NO_FLUSH);
  for (long long left = bytes; left > 0;) {
    const long long now = std::min<long long>(left, static_cast<long long>(piece.size()));
    left -= now;
    feed(piece.data(), static_cast<std::size_t>(now), Z_NO_FLUSH);
  }
  feed(nullptr, 0, Z_FINISH);
  deflateEnd(&stream);
  return packed;
}

std::string ArrayXml(const Array& array) {
  std::string bytes;
  if (array.zeros > 0) {
    bytes = Packed(array.zeros);
  } else if (array.numpressNumbers > 0) {
    // A fixed point of 8 bytes and the first two numbers in 4 each, whose
    // values do not matter here.
    bytes = Packed(array.numpressNumbers / 2, '\x88', std::string(16, '\0'));
  } else {
    for (double value : array.values) {
      char raw[8];
      std::memcpy(raw, &value, 8);
      bytes.append(raw, 8);
    }
  }
  const std::string text = QByteArray::fromStdString(bytes).toBase64().toStdString();
  return "<binaryDataArray encodedLength=\"" + std::to_string(text.size()) +
         R"("><cvParam cvRef="MS" accession="MS:1000523" name="64-bit float" value=""/>)" +
         (array.zeros > 0 || array.numpressNumbers > 0
              ? R"(<cvParam cvRef="MS" accession="MS:1000574" name="zlib compression" value=""/>)"
              : R"(<cvParam cvRef="MS" accession="MS:1000576" name="no compression" value=""/>)") +
         (array.numpressNumbers > 0
              ? R"(<cvParam cvRef="MS" accession="MS:1002312" name="MS-Numpress linear prediction compression" value=""/>)"
              : "") +
         R"(<cvParam cvRef="MS" accession=")" + array.kind + R"(" name="array" value=""/><binary>)" + text +
         "</binary></binaryDataArray>\n";
}

constexpr const char* kMz = "MS:1000514";
constexpr const char* kIntensity = "MS:1000515";
constexpr const char* kCharge = "MS:1000516";  // charge array: neither m/z nor intensity

std::string SpectrumXml(int index, int msLevel, long long length, const std::vector<Array>& arrays) {
  std::string xml = "<spectrum index=\"" + std::to_string(index) + "\" id=\"scan=" + std::to_string(index + 1) +
                    "\" defaultArrayLength=\"" + std::to_string(length) + "\">\n" +
                    R"(<cvParam cvRef="MS" accession="MS:1000511" name="ms level" value=")" + std::to_string(msLevel) +
                    R"("/><cvParam cvRef="MS" accession="MS:1000130" name="positive scan" value=""/>
<scanList count="1"><cvParam cvRef="MS" accession="MS:1000795" name="no combination" value=""/>
<scan><cvParam cvRef="MS" accession="MS:1000016" name="scan start time" value="30" unitCvRef="UO" unitAccession="UO:0000010" unitName="second"/></scan></scanList>
)";
  if (msLevel > 1)
    xml += R"(<precursorList count="1"><precursor><selectedIonList count="1"><selectedIon><cvParam cvRef="MS" accession="MS:1000744" name="selected ion m/z" value="195.0877"/></selectedIon></selectedIonList></precursor></precursorList>
)";
  xml += "<binaryDataArrayList count=\"" + std::to_string(arrays.size()) + "\">\n";
  for (const Array& array : arrays) xml += ArrayXml(array);
  return xml + "</binaryDataArrayList>\n</spectrum>\n";
}

// A run of the spectrum under test between two readable ones.
std::string MzMl(int msLevel, long long length, const std::vector<Array>& arrays) {
  const std::vector<Array> good{{kMz, 0, {195.087652, 217.069597}}, {kIntensity, 0, {1.5e6, 3e5}}};
  return std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<mzML xmlns="http://psi.hupo.org/ms/mzml" id="t" version="1.1.0">
<cvList count="2"><cv id="MS" fullName="MS" URI="https://example.org/psi-ms.obo"/><cv id="UO" fullName="UO" URI="https://example.org/uo.obo"/></cvList>
<fileDescription><fileContent><cvParam cvRef="MS" accession="MS:1000579" name="MS1 spectrum" value=""/></fileContent></fileDescription>
<softwareList count="1"><software id="s" version="1"><cvParam cvRef="MS" accession="MS:1000799" name="custom unreleased software tool" value="t"/></software></softwareList>
<instrumentConfigurationList count="1"><instrumentConfiguration id="IC"><cvParam cvRef="MS" accession="MS:1000031" name="instrument model" value=""/></instrumentConfiguration></instrumentConfigurationList>
<dataProcessingList count="1"><dataProcessing id="d"><processingMethod order="0" softwareRef="s"><cvParam cvRef="MS" accession="MS:1000544" name="Conversion to mzML" value=""/></processingMethod></dataProcessing></dataProcessingList>
<run id="t" defaultInstrumentConfigurationRef="IC">
<spectrumList count="3" defaultDataProcessingRef="d">
)") + SpectrumXml(0, 1, 2, good) +
         SpectrumXml(1, msLevel, length, arrays) + SpectrumXml(2, 2, 2, good) + "</spectrumList>\n</run>\n</mzML>\n";
}

struct LimitCase {
  const char* name;
  int msLevel;       // 1: decoded by the reader itself; 2: by the field library
  long long length;  // the defaultArrayLength written
  std::vector<Array> arrays;
  const char* message;  // what follows the spectrum's place
};
void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

constexpr long long kMostArrayBytes = 80'000'000;  // ten million 64-bit numbers

class RunLimitsTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RunLimitsTest, RefusesTheSpectrumAndReadsTheOthers) {
  const LimitCase& c = GetParam();
  QTemporaryDir folder;
  const QString path = folder.filePath("run.mzML");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray::fromStdString(MzMl(c.msLevel, c.length, c.arrays)));
  file.close();
  const auto list = ReadAllSpectra(path);
  ASSERT_TRUE(list.ok()) << list.message().toStdString();
  ASSERT_EQ(list->spectra.size(), 2u);
  EXPECT_EQ(list->spectra[0].index, 1);
  EXPECT_EQ(list->spectra[1].index, 3);
  ASSERT_EQ(list->skipped.size(), 1u);
  EXPECT_EQ(list->skipped[0].message.toStdString(), (path + ", spectrum 2 (\"scan=2\"): ").toStdString() + c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Arrays, RunLimitsTest,
    ::testing::Values(
        LimitCase{"ms1_array_past_its_limit", 1, 2, {{kMz, kMostArrayBytes + 8}, {kIntensity, 0, {1, 2}}},
                  "its m/z array unpacks to more than 80 MB, the most that one array may (10000000 numbers of 64 bits)"},
        LimitCase{"ms2_array_past_its_limit", 2, 2, {{kMz, 0, {100, 200}}, {kIntensity, kMostArrayBytes + 8}},
                  "its intensity array unpacks to more than 80 MB, the most that one array may (10000000 numbers of 64 "
                  "bits)"},
        LimitCase{"arrays_past_the_spectrum_limit", 2, 2,
                  {{kMz, kMostArrayBytes}, {kIntensity, kMostArrayBytes}, {kCharge, 0, {1, 1}}},
                  "its arrays unpack to more than 160 MB together, the most that one spectrum's arrays may"},
        // Two numbers whole, then ten million of a half byte each.
        LimitCase{"numpress_array_past_its_limit", 2, 2, {{kMz, 0, {}, 10'000'000}, {kIntensity, 0, {1, 2}}},
                  "its m/z array unpacks to more than 10000000 numbers, the most that one array may"},
        LimitCase{"length_past_the_array_limit", 1, 10'000'001, {{kMz, 0, {100, 200}}, {kIntensity, 0, {1, 2}}},
                  "its m/z array says it holds 10000001 numbers, more than the 10000000 that one array may"}),
    [](const auto& info) { return std::string(info.param.name); });

// A reading that takes only arrays of their declared length stops
// unpacking one at that length; another takes all its numbers.
TEST(ArrayUnpackingTest, StopsAtTheDeclaredLengthOnlyWhenAsked) {
  detail::RunSpectrumHeader header;
  std::string bytes;
  for (double value : {100.0, 200.0, 300.0, 400.0}) bytes.append(reinterpret_cast<const char*>(&value), 8);
  for (const auto content : {detail::EncodedArray::Content::kMz, detail::EncodedArray::Content::kIntensity}) {
    detail::EncodedArray array;
    array.content = content;
    array.zlib = true;
    array.length = 2;
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
             static_cast<uLong>(bytes.size()));
    array.base64 = QByteArray::fromStdString(packed.substr(0, size)).toBase64();
    header.arrays.push_back(array);
  }
  QString problem;
  EXPECT_FALSE(detail::DecodeArrays(header, problem, true));
  EXPECT_EQ(problem.toStdString(), "a binary array unpacks to more than the 2 numbers it says it holds");
  const auto all = detail::DecodeArrays(header, problem);
  ASSERT_TRUE(all) << problem.toStdString();
  EXPECT_EQ(all->size(), 4u);
}

// The same for numpress, counted as it unpacks: in positive-integer
// numpress the byte 0x71 is a head of 7 (seven leading zero half bytes) and
// the half byte 1, the number 1.
TEST(ArrayUnpackingTest, StopsANumpressArrayAtTheDeclaredLengthOnlyWhenAsked) {
  detail::RunSpectrumHeader header;
  for (const auto content : {detail::EncodedArray::Content::kMz, detail::EncodedArray::Content::kIntensity}) {
    detail::EncodedArray array;
    array.content = content;
    array.numpress = detail::EncodedArray::Numpress::kPositiveInteger;
    array.length = 2;
    array.base64 = QByteArray("\x71\x72\x73\x74").toBase64();
    header.arrays.push_back(array);
  }
  QString problem;
  EXPECT_FALSE(detail::DecodeArrays(header, problem, true));
  EXPECT_EQ(problem.toStdString(), "a binary array unpacks to more than the 2 numbers it says it holds");
  const auto all = detail::DecodeArrays(header, problem);
  ASSERT_TRUE(all) << problem.toStdString();
  std::vector<double> mz;
  for (const Peak& peak : *all) mz.push_back(peak.mz);
  EXPECT_EQ(mz, (std::vector<double>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace velmora::spectra
