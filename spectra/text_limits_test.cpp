// The limits of one entry of the text libraries: its peaks (ten million in
// use, a few here through the readers' own limit, so that the test stays
// small) and the keys it keeps. The entry past a limit is refused with the
// line where it passed it, and the entry after it is read.

#include "text_entry.h"
#include "text_input.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace velmora::spectra {
namespace {

using Reader = Expected<ReadSummary> (*)(QIODevice&, const QString&, SpectrumHandler&, std::size_t);

struct Format {
  const char* name;
  Reader read;
  std::string begin;       // an entry's start, "@" standing for its title
  std::string peaks;       // the line that the peaks follow, if any
  std::string peakIndent;  // what a peak line starts with
  std::string end;         // after its peaks
  const char* keyLine;     // a key that the entry keeps, as a line
  int linesBeforeKeys;
  int linesBeforePeaks;
};

const Format kMgf{"mgf", detail::ReadMgf, "BEGIN IONS\nTITLE=@\nPEPMASS=195.0877\n", "", "", "END IONS\n",
                  "COMMENT=x\n", 3, 3};
const Format kMsp{"msp", detail::ReadMsp, "Name: @\nPrecursorMZ: 195.0877\n", "", "", "\n", "Comment: x\n", 2, 2};
const Format kMassBank{"massbank", detail::ReadMassBank, "ACCESSION: @\nAC$MASS_SPECTROMETRY: MS_TYPE MS2\n",
                       "PK$PEAK: m/z int. rel.int.\n", "  ", "//\n", "COMMENT: x\n", 2, 3};

std::string Begin(const Format& format, const std::string& title) {
  std::string begin = format.begin;
  return begin.replace(begin.find('@'), 1, title);
}

// The entry under test, then a second one of one peak that must be read.
std::string Text(const Format& format, int keys, int keyBytes, int peaks) {
  std::string text = Begin(format, "first");
  const std::string keyLine = format.keyLine;
  for (int i = 0; i < keys; ++i)
    text += keyBytes > 0 ? keyLine.substr(0, keyLine.size() - 2) + std::string(static_cast<std::size_t>(keyBytes), 'x') + "\n"
                         : keyLine;
  text += format.peaks;
  for (int i = 0; i < peaks; ++i) text += format.peakIndent + std::to_string(100 + i) + " 1\n";
  text += format.end;
  return text + Begin(format, "second") + format.peaks + format.peakIndent + "195.0877 10\n" + format.end;
}

class Recorder : public SpectrumHandler {
 public:
  Flow Take(Spectrum spectrum) override {
    titles.push_back(spectrum.title.toStdString());
    return Flow::kContinue;
  }
  Flow Skip(const Failure& failure) override {
    messages.push_back(failure.message.toStdString());
    return Flow::kContinue;
  }
  std::vector<std::string> titles;
  std::vector<std::string> messages;
};

struct LimitCase {
  const char* name;
  const Format* format;
  int keys;
  int keyBytes;  // the length of each key's value; 0: "x"
  int peaks;
  std::size_t mostPeaks;
  std::string message;  // after "file, spectrum 1 ("first"), "
};
void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class TextLimitsTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(TextLimitsTest, RefusesTheEntryAtTheLineItPassesTheLimitAndReadsTheNext) {
  const LimitCase& c = GetParam();
  QByteArray bytes = QByteArray::fromStdString(Text(*c.format, c.keys, c.keyBytes, c.peaks));
  QBuffer device(&bytes);
  ASSERT_TRUE(device.open(QIODevice::ReadOnly));
  Recorder recorder;
  const auto summary = c.format->read(device, QStringLiteral("lib"), recorder, c.mostPeaks);
  ASSERT_TRUE(summary.ok()) << summary.message().toStdString();
  EXPECT_EQ(recorder.titles, std::vector<std::string>{"second"});
  ASSERT_EQ(recorder.messages.size(), 1u);
  EXPECT_EQ(recorder.messages[0], "lib, spectrum 1 (\"first\"), " + c.message);
}

// The line past a limit: the format's lines before its keys or peaks, then
// the one after the last that fits.
std::string PeakLine(const Format& format, std::size_t most) {
  return "line " + std::to_string(format.linesBeforePeaks + static_cast<int>(most) + 1) + ": more than " +
         std::to_string(most) + " peaks, more than any spectrum has";
}

std::string KeyLine(const Format& format, std::size_t most, const char* problem) {
  return "line " + std::to_string(format.linesBeforeKeys + static_cast<int>(most) + 1) + ": " + problem;
}

constexpr const char* kKeys = "more than 10000 keys, more than any spectrum has";
constexpr const char* kKeyText = "its keys hold more than 4 MiB of text, more than any spectrum has";

INSTANTIATE_TEST_SUITE_P(
    Formats, TextLimitsTest,
    ::testing::Values(
        LimitCase{"mgf_peaks", &kMgf, 0, 0, 4, 3, PeakLine(kMgf, 3)},
        LimitCase{"msp_peaks", &kMsp, 0, 0, 4, 3, PeakLine(kMsp, 3)},
        LimitCase{"massbank_peaks", &kMassBank, 0, 0, 4, 3, PeakLine(kMassBank, 3)},
        LimitCase{"mgf_keys", &kMgf, 10'001, 0, 1, kMostPeaksPerSpectrum, KeyLine(kMgf, 10'000, kKeys)},
        LimitCase{"msp_keys", &kMsp, 10'001, 0, 1, kMostPeaksPerSpectrum, KeyLine(kMsp, 10'000, kKeys)},
        LimitCase{"massbank_keys", &kMassBank, 10'001, 0, 1, kMostPeaksPerSpectrum, KeyLine(kMassBank, 10'000, kKeys)},
        // Keys of a million bytes each: the fifth passes 4 MiB (4,194,304 bytes).
        LimitCase{"mgf_key_text", &kMgf, 5, 1'000'000, 1, kMostPeaksPerSpectrum, KeyLine(kMgf, 4, kKeyText)},
        LimitCase{"msp_key_text", &kMsp, 5, 1'000'000, 1, kMostPeaksPerSpectrum, KeyLine(kMsp, 4, kKeyText)},
        LimitCase{"massbank_key_text", &kMassBank, 5, 1'000'000, 1, kMostPeaksPerSpectrum,
                  KeyLine(kMassBank, 4, kKeyText)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::spectra
