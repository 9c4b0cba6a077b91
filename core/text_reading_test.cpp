// Reading text in bounded memory: the encodings a desktop editor saves, the
// limits on lines and texts (proved with generated input, not real
// gigabytes), and paths that are no regular file.

#include "text_reading.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

// Gives a fixed beginning, then a repeated block up to a total (or for
// ever), at most chunk bytes a call; counts what it gave.
class GeneratedSource : public ByteSource {
 public:
  GeneratedSource(QByteArray head, QByteArray repeated = {}, qint64 total = 0, qint64 chunk = 1 << 16)
      : head_(std::move(head)), repeated_(std::move(repeated)), total_(total), chunk_(chunk) {}

  qint64 Read(char* data, qint64 size, int*) override {
    qint64 n = 0;
    const qint64 most = std::min({size, chunk_, total_ > 0 ? total_ - given_ : size});
    while (n < most) {
      // From the head, then from the repeated block, a run at a time.
      const bool inHead = given_ < head_.size();
      if (!inHead && repeated_.isEmpty()) break;
      const QByteArray& from = inHead ? head_ : repeated_;
      const qint64 at = inHead ? given_ : (given_ - head_.size()) % repeated_.size();
      const qint64 run = std::min(most - n, from.size() - at);
      std::memcpy(data + n, from.constData() + at, static_cast<std::size_t>(run));
      n += run;
      given_ += run;
    }
    return n;
  }
  qint64 given() const { return given_; }

 private:
  QByteArray head_;
  QByteArray repeated_;
  qint64 total_;
  qint64 chunk_;
  qint64 given_ = 0;
};

struct DecodingCase {
  const char* name;
  QByteArray bytes;
  QString text;  // exactly as read, line ends included
};
void PrintTo(const DecodingCase& c, std::ostream* out) { *out << c.name; }

class DecodingTest : public ::testing::TestWithParam<std::tuple<DecodingCase, qint64>> {};

// Each encoding, read in one piece and one byte a call (a byte order mark
// and a CR LF split between reads).
TEST_P(DecodingTest, ReadsTheTextAsWritten) {
  const auto& [row, chunk] = GetParam();
  GeneratedSource source(row.bytes, {}, 0, chunk);
  const auto text = ReadBoundedText(source, QStringLiteral("t.txt"));
  ASSERT_TRUE(text.ok()) << text.message().toStdString();
  EXPECT_EQ(*text, row.text);
}

const DecodingCase kDecodingCases[] = {
    {"Utf8", QByteArray("M\t0\r\nNa\xCE\xBC\n"), QString::fromUtf8("M\t0\r\nNa\u03BC\n")},
    {"Utf8WithMark", QByteArray("\xEF\xBB\xBFM\t0\r\n"), QStringLiteral("M\t0\r\n")},
    {"Utf16LittleEndian", QByteArray("\xFF\xFEM\0\t\0\xBC\x03\r\0\n\0", 12), QString::fromUtf8("M\t\u03BC\r\n")},
    {"Utf16BigEndian", QByteArray("\xFE\xFF\0M\0\t\x03\xBC\0\r\0\n", 12), QString::fromUtf8("M\t\u03BC\r\n")},
    {"LoneCrAndNoLastEnd", QByteArray("a\rb\n\rc"), QStringLiteral("a\rb\n\rc")},
    {"Empty", QByteArray(), QString()},
};

INSTANTIATE_TEST_SUITE_P(Encodings, DecodingTest,
                         ::testing::Combine(::testing::ValuesIn(kDecodingCases), ::testing::Values(1, 1 << 16)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == 1 ? "ByteByByte" : "InOnePiece");
                         });

TEST(TextLineReaderTest, GivesEachLineWithItsEnd) {
  GeneratedSource source(QByteArray("a\r\nb\rc\n\nd"), {}, 0, 1);
  TextLineReader reader(source, QStringLiteral("t.txt"));
  const std::pair<const char*, const char*> expected[] = {{"a", "\r\n"}, {"b", "\r"}, {"c", "\n"}, {"", "\n"},
                                                          {"d", ""}};
  for (const auto& [line, end] : expected) {
    const auto next = reader.Next();
    ASSERT_TRUE(next.ok() && next->has_value());
    EXPECT_EQ(**next, QString::fromLatin1(line));
    EXPECT_EQ(reader.lineEnd(), QString::fromLatin1(end));
  }
  EXPECT_EQ(reader.lineNumber(), 5);
  const auto end = reader.Next();
  ASSERT_TRUE(end.ok());
  EXPECT_FALSE(end->has_value());
}

struct RefusalCase {
  const char* name;
  QByteArray head;
  QByteArray repeated;  // endless after the head
  TextLimits limits;
  QString message;
  qint64 mostBytesTaken;  // proves the reading stopped early
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, StopsWithTheMessage) {
  const RefusalCase& row = GetParam();
  GeneratedSource source(row.head, row.repeated);
  const auto text = ReadBoundedText(source, QStringLiteral("big.txt"), row.limits);
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.message(), row.message);
  EXPECT_LE(source.given(), row.mostBytesTaken);
}

const QString kHundredX = QString(100, u'x') + QChar(0x2026);

const RefusalCase kRefusalCases[] = {
    {"EndlessLine", "ok\nok\n", "x", {},
     "big.txt, line 3 is longer than 1048576 characters, the most that a line may hold: \"" + kHundredX + "\"",
     (1 << 20) + (2 << 16)},
    {"EndlessUtf16Line", QByteArray("\xFF\xFE", 2), QByteArray("x\0", 2), {},
     "big.txt, line 1 is longer than 1048576 characters, the most that a line may hold: \"" + kHundredX + "\"",
     (2 << 20) + (2 << 16)},
    // Short lines for ever, as from "yes SPECTRUM".
    {"EndlessShortLines", "", "SPECTRUM\n", {},
     "The file big.txt is larger than 64 MiB, the most that is read of such a text.", (64 << 20) + 1},
    {"SmallerLimits", "", "abc\n", {8, 1000},
     "The file big.txt is larger than 1000 bytes, the most that is read of such a text.", 1001},
    {"NulBytesWithoutMark", QByteArray("M\0\t\0", 4), {}, {},
     "The file big.txt is not UTF-8 text: it holds NUL bytes (a UTF-16 text needs its byte order mark).", 4},
    {"NulBytesAfterAUtf8Mark", QByteArray("\xEF\xBB\xBF#\0\r\nNa", 8), {}, {},
     "The file big.txt is not UTF-8 text: it holds NUL bytes (a UTF-16 text needs its byte order mark).", 8},
};

INSTANTIATE_TEST_SUITE_P(Limits, RefusalTest, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextLineReaderTest, ALineWithinTheLimitIsRead) {
  GeneratedSource source(QByteArray(1 << 20, 'y') + "\nz");
  const auto text = ReadBoundedText(source, QStringLiteral("t.txt"));
  ASSERT_TRUE(text.ok()) << text.message().toStdString();
  EXPECT_EQ(text->size(), (1 << 20) + 2);
}

class OpenTextSourceTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  QByteArray Path(const char* name) const { return QFile::encodeName(dir_.filePath(name)); }
};

// None of these is waited on: a FIFO without a writer would block a reader
// for ever.
TEST_F(OpenTextSourceTest, RefusesWhatIsNoRegularFile) {
  ASSERT_EQ(::mkfifo(Path("fifo").constData(), 0600), 0);
  ASSERT_EQ(::mkdir(Path("folder").constData(), 0700), 0);
  ASSERT_EQ(::symlink("fifo", Path("link").constData()), 0);
  const std::pair<QString, QString> rows[] = {
      {dir_.filePath("fifo"), "it is a FIFO (named pipe), not a regular file"},
      {dir_.filePath("link"), "it is a FIFO (named pipe), not a regular file"},
      {dir_.filePath("folder"), "it is a folder, not a regular file"},
      {QStringLiteral("/dev/zero"), "it is a character device, not a regular file"},
      {dir_.filePath("missing.txt"), "No such file or directory"},
  };
  for (const auto& [path, reason] : rows) {
    const auto source = OpenTextSource(path);
    ASSERT_FALSE(source.ok()) << path.toStdString();
    EXPECT_EQ(source.message(), "Cannot read the file " + path + ": " + reason);
  }
}

TEST_F(OpenTextSourceTest, DashIsStandardInput) {
  {
    QFile file(dir_.filePath("in.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("SPECTRUM\r\n");
  }
  const int saved = ::dup(STDIN_FILENO);
  const int fd = ::open(Path("in.txt").constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ::dup2(fd, STDIN_FILENO);
  ::close(fd);
  const auto text = ReadBoundedTextFile(QStringLiteral("-"));
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  ASSERT_TRUE(text.ok()) << text.message().toStdString();
  EXPECT_EQ(*text, QStringLiteral("SPECTRUM\r\n"));
  EXPECT_EQ(TextSourceName(QStringLiteral("-")), QStringLiteral("standard input"));
}

}  // namespace
}  // namespace velmora
