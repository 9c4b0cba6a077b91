// HeldOutput keeps every line in order, in memory and past its limit.

#include "held_output.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace velmora::cli {
namespace {

// A stream opened to append takes no in-system copy from the spill file:
// the bytes then go through a read and a write.
QByteArray Written(HeldOutput& output, bool append = false) {
  QTemporaryDir dir;
  EXPECT_TRUE(dir.isValid());
  const QByteArray path = QFile::encodeName(dir.filePath("out.txt"));
  std::FILE* stream = std::fopen(path.constData(), append ? "ab" : "wb");
  EXPECT_NE(stream, nullptr);
  if (!stream) return {};
  EXPECT_TRUE(output.WriteTo(stream).ok());
  std::fclose(stream);
  QFile file(QString::fromLocal8Bit(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

struct HeldCase {
  const char* name;
  qsizetype memoryLimit;
  int lines;
  bool append = false;
};
void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

class HeldOutputTest : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldOutputTest, WritesTheLinesInOrderWithLineFeeds) {
  HeldOutput output(GetParam().memoryLimit);
  QByteArray expected;
  for (int i = 0; i < GetParam().lines; ++i) {
    const QString line = QStringLiteral(u"%1 [1M+1Na]+1 μ").arg(i);
    const QString withEnd = i % 2 ? line + QStringLiteral("\r\n") : line;
    // Every third line as the search hands it to a UTF-8 sink.
    if (i % 3 == 0) {
      output.AddUtf8Line(withEnd.toUtf8());
    } else {
      output.AddLine(withEnd);
    }
    expected += line.toUtf8() + '\n';
  }
  EXPECT_TRUE(output.state().ok());
  EXPECT_EQ(Written(output, GetParam().append), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldOutputTest,
                         ::testing::Values(HeldCase{"Nothing", 64, 0},
                                           HeldCase{"InMemory", 1 << 20, 100},
                                           HeldCase{"SpilledEveryLine", 1, 100},
                                           HeldCase{"SpilledInBlocks", 64, 1000},
                                           HeldCase{"SpilledToAStreamThatAppends", 64, 1000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StreamCase {
  const char* name;
  qsizetype memoryLimit;
  int lines;
  int streamFrom;  // the line before which the output starts to stream
  int blockLines = 1;  // lines handed over together, as the search does
  bool taken = false;  // the blocks' storage handed over with them
};
void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class HeldOutputStreamTest : public ::testing::TestWithParam<StreamCase> {};

// What was held goes out first, then the lines as they come; the stream
// holds them before the last write, which adds what the buffer still has.
TEST_P(HeldOutputStreamTest, WritesTheLinesInOrderAsTheyCome) {
  const StreamCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray path = QFile::encodeName(dir.filePath("out.txt"));
  std::FILE* stream = std::fopen(path.constData(), "wb");
  ASSERT_NE(stream, nullptr);
  HeldOutput output(c.memoryLimit);
  QByteArray expected;
  QByteArray block;
  for (int i = 0; i < c.lines; ++i) {
    if (i == c.streamFrom) {
      EXPECT_TRUE(output.Stream(stream).ok());
    }
    const QByteArray line = QByteArray::number(i) + " [1M+1Na]+1";
    if (c.blockLines == 1) {
      output.AddUtf8Line(line);
    } else {
      block += line + '\n';
      if ((i + 1) % c.blockLines == 0 || i + 1 == c.lines) {
        if (c.taken) {
          output.TakeUtf8Lines(block);
          EXPECT_TRUE(block.isEmpty());
        } else {
          output.AddUtf8Lines(block);
        }
        block.clear();
      }
    }
    expected += line + '\n';
  }
  EXPECT_TRUE(output.streaming());
  // The blocks handed to the writing thread are written once it settles.
  EXPECT_TRUE(output.Settle().ok());
  const qint64 before = QFileInfo(QString::fromLocal8Bit(path)).size();
  EXPECT_GE(before, expected.size() - HeldOutput::kStreamBuffer);
  EXPECT_TRUE(output.WriteTo(stream).ok());
  std::fclose(stream);
  QFile file(QString::fromLocal8Bit(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldOutputStreamTest,
                         ::testing::Values(StreamCase{"FromTheStart", 1 << 20, 20000, 0},
                                           StreamCase{"AfterLinesInMemory", 1 << 20, 20000, 100},
                                           StreamCase{"AfterASpill", 64, 20000, 500},
                                           StreamCase{"InBlocksSmallerThanTheBuffer", 1 << 20, 20000, 0, 300},
                                           StreamCase{"InBlocksLargerThanTheBuffer", 1 << 20, 20000, 0, 7000},
                                           StreamCase{"InBlocksAfterLinesInMemory", 1 << 20, 20000, 7000, 7000},
                                           StreamCase{"TakenBlocks", 1 << 20, 20000, 0, 300, true},
                                           StreamCase{"TakenBlocksAfterLinesInMemory", 1 << 20, 20000, 7000, 7000,
                                                      true},
                                           StreamCase{"TakenBlocksLargerThanTheBuffer", 1 << 20, 60000, 0, 20000,
                                                      true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines short of a block stay in the buffer until WriteHeld hands them to
// the writer: a sparse listing's lines then reach the reader before the run
// ends. Before streaming nothing is written.
TEST(HeldOutputWriteHeldTest, HandsOnWhatTheBufferHolds) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("out.txt");
  std::FILE* stream = std::fopen(QFile::encodeName(path).constData(), "wb");
  ASSERT_NE(stream, nullptr);
  auto written = [&path] { return QFileInfo(path).size(); };
  HeldOutput output;
  output.AddUtf8Lines("301 [1M]+1\n");
  output.WriteHeld();  // not streaming: held until the run succeeds
  EXPECT_TRUE(output.Stream(stream).ok());
  EXPECT_TRUE(output.Settle().ok());
  EXPECT_EQ(written(), 11);
  output.AddUtf8Lines("323 [1M+1Na]+1\n");
  EXPECT_TRUE(output.Settle().ok());
  EXPECT_EQ(written(), 11);  // in the buffer
  output.WriteHeld();
  EXPECT_TRUE(output.Settle().ok());
  EXPECT_EQ(written(), 26);
  output.WriteHeld();  // nothing held
  output.AddUtf8Lines("339 [1M+1K]+1\n");
  EXPECT_TRUE(output.WriteTo(stream).ok());
  std::fclose(stream);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("301 [1M]+1\n323 [1M+1Na]+1\n339 [1M+1K]+1\n"));
}

TEST(HeldOutputLineTest, OnlyAClosingCrLfIsDropped) {
  HeldOutput output;
  output.AddLine(u"a\rb");
  output.AddLine(u"");
  output.AddLine(u"c\r\n");
  output.AddUtf8Line("d\r");
  output.AddUtf8Line("\r\n");
  EXPECT_EQ(Written(output), QByteArray("a\rb\n\nc\nd\r\n\n"));
}

}  // namespace
}  // namespace velmora::cli
