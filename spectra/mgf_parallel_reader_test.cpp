// The MGF reading on several threads against the plain reading of the same
// bytes: every question to the handler, every spectrum and message in the
// same order, cut into parts of a few dozen bytes so that every block
// boundary, line end and fault falls at or near a cut.

#include "text_input.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::spectra::detail {
namespace {

// Writes down everything the reader asks and hands over, in order.
class Transcript : public SpectrumHandler {
 public:
  std::vector<std::string> lines;
  int stopAfter = 0;    // Take answers kStop at this spectrum
  int onlyIndex = 0;    // Wants only this index
  int stopBefore = 0;   // ShouldStop once this many were taken

  bool Wants(const Spectrum& d) override {
    lines.push_back("wants " + std::to_string(d.index) + " " + d.title.toStdString() + " peaks=" +
                    std::to_string(d.peaks.size()));
    return onlyIndex == 0 || d.index == onlyIndex;
  }
  Flow Take(Spectrum s) override {
    std::string line = "take " + std::to_string(s.index) + " " + s.title.toStdString();
    for (const Peak& p : s.peaks) line += " " + std::to_string(p.mz) + "/" + std::to_string(p.intensity);
    if (s.precursorMz) line += " pepmass=" + std::to_string(*s.precursorMz);
    lines.push_back(line);
    ++taken_;
    return taken_ == stopAfter ? Flow::kStop : Flow::kContinue;
  }
  Flow Skip(const Failure& failure) override {
    lines.push_back("skip " + failure.message.toStdString());
    return Flow::kContinue;
  }
  bool ShouldStop() const override { return stopBefore > 0 && taken_ >= stopBefore; }

 private:
  int taken_ = 0;
};

std::string Read(const QByteArray& text, int readers, qsizetype partBytes, Transcript& transcript) {
  QBuffer buffer;
  buffer.setData(text);
  buffer.open(QIODevice::ReadOnly);
  const auto summary = ReadMgfInParallel(buffer, QStringLiteral("t.mgf"), transcript, readers, partBytes);
  if (!summary) return "failure " + summary.message().toStdString();
  return "taken " + std::to_string(summary->taken) + " skipped " + std::to_string(summary->skipped) +
         (summary->stopped ? " stopped" : "");
}

QByteArray Blocks(int count, const char* lineEnd = "\n") {
  QByteArray text;
  for (int i = 1; i <= count; ++i) {
    const QByteArray n = QByteArray::number(i);
    for (const QByteArray& line : {QByteArray("BEGIN IONS"), "TITLE=s" + n, "PEPMASS=" + n + "00.5",
                                   n + "0.25 " + n + "00", n + "1.5 7", QByteArray("END IONS")})
      text += line + lineEnd;
  }
  return text;
}

struct SameCase {
  const char* name;
  QByteArray text;
  int stopAfter = 0;
  int onlyIndex = 0;
  int stopBefore = 0;
};
void PrintTo(const SameCase& c, std::ostream* out) { *out << c.name; }

QByteArray WithBadPeak() {
  QByteArray text = Blocks(9);
  text.replace("51.5 7", "5x.5 7");
  return text;
}
QByteArray WithOpenBlock() {
  QByteArray text = Blocks(9);
  const qsizetype end = text.indexOf("END IONS\nBEGIN IONS\nTITLE=s5");
  return text.remove(end, 9);
}
QByteArray WithEmptyBlock() {
  QByteArray text = Blocks(9);
  text.replace("60.25 600\n61.5 7\n", "");
  return text;
}

const SameCase kSame[] = {
    {"lf", Blocks(12)},
    {"crlf", Blocks(12, "\r\n")},
    {"lone_cr", Blocks(12, "\r")},
    {"settings_and_comments_before_the_blocks", "CHARGE=1+\n# made by hand\n\n" + Blocks(8)},
    {"bad_peak_in_a_later_block", WithBadPeak()},
    {"block_cut_short_by_the_next_begin", WithOpenBlock()},
    {"block_without_peaks", WithEmptyBlock()},
    {"last_block_without_end", Blocks(8) + "BEGIN IONS\nTITLE=open\n1 2\n"},
    {"last_line_without_end", Blocks(8).chopped(1)},
    {"lower_case_begin_not_cut", Blocks(12).replace("BEGIN IONS", "begin ions")},
    {"blanks_before_begin_not_cut", Blocks(12).replace("BEGIN IONS", "  BEGIN IONS")},
    {"handler_stops_in_the_middle", Blocks(12), 5},
    {"handler_wants_one", Blocks(12), 0, 7},
    {"handler_asks_to_stop", Blocks(12), 0, 0, 4},
    {"no_blocks", "CHARGE=1+\n"},
};

class SameAsPlainTest : public ::testing::TestWithParam<SameCase> {};

TEST_P(SameAsPlainTest, EverySizeOfPartAndReaders) {
  const SameCase& c = GetParam();
  Transcript plain;
  plain.stopAfter = c.stopAfter;
  plain.onlyIndex = c.onlyIndex;
  plain.stopBefore = c.stopBefore;
  const std::string plainEnd = Read(c.text, 1, kMgfPartBytes, plain);
  for (const int readers : {2, 4}) {
    for (const qsizetype partBytes : {16, 40, 100, 1000}) {
      Transcript parallel;
      parallel.stopAfter = c.stopAfter;
      parallel.onlyIndex = c.onlyIndex;
      parallel.stopBefore = c.stopBefore;
      const std::string parallelEnd = Read(c.text, readers, partBytes, parallel);
      EXPECT_EQ(parallel.lines, plain.lines) << readers << " readers, parts of " << partBytes;
      EXPECT_EQ(parallelEnd, plainEnd) << readers << " readers, parts of " << partBytes;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, SameAsPlainTest, ::testing::ValuesIn(kSame),
                         [](const auto& info) { return std::string(info.param.name); });

// The places the messages name are those of the whole file, not of a part.
TEST(ParallelMgfTest, MessagesNameTheLineAndIndexInTheWholeFile) {
  Transcript transcript;
  EXPECT_EQ(Read(WithBadPeak(), 4, 16, transcript), "taken 8 skipped 1");
  // Block 5 starts at line 25; its second peak is line 29.
  EXPECT_EQ(transcript.lines[9], "skip t.mgf, spectrum 5 (\"s5\"), line 29: m/z \"5x.5\" is not a number");
  EXPECT_EQ(transcript.lines.back().substr(0, 7), "take 9 ");

  Transcript open;
  EXPECT_EQ(Read(WithOpenBlock(), 4, 16, open), "taken 8 skipped 1");
  EXPECT_EQ(open.lines[7], "skip t.mgf, spectrum 4 (\"s4\"), line 19: BEGIN IONS without END IONS before line 24");
}

}  // namespace
}  // namespace velmora::spectra::detail
