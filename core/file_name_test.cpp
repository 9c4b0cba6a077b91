// Names that are not text reach the system calls as bytes: an input is read
// from the file of that name (or refused as that name), a result replaces the
// file of that name, and the file whose name a conversion through text would
// give (each bad byte as EF BF BD) is never touched.

#include "file_name.h"
#include "file_replacement.h"
#include "text_reading.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

// Differs from the "given\n", "earlier\n" and "new\n" that the tests write elsewhere, so the bytes
// read back tell which of two files was reached.
constexpr const char kDecoy[] = "decoy\n";

// Only the folder passes through Qt's encoding; the name is appended as raw bytes, so a 0xFF in it
// survives up to the system call.
QByteArray Bytes(const QTemporaryDir& dir, const QByteArray& name) { return QFile::encodeName(dir.path()) + '/' + name; }

// Uses open() because QFile would take the name as text. The assertions need a function returning
// void, and a failed one leaves only this helper: the test is marked failed but goes on.
void Write(const QByteArray& path, const QByteArray& bytes) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())), bytes.size());
  ::close(fd);
}

// A file that cannot be opened reads as "(no file)", so a missing file cannot pass for an empty
// one in a comparison.
QByteArray Read(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "(no file)";
  QByteArray bytes;
  char chunk[256];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, n);
  ::close(fd);
  return bytes;
}

enum class Kind { kRegular, kMissing, kFifo, kFolder };

struct InputCase {
  const char* label;
  Kind kind;
  // What reading the text gives: its text, or the message after the name.
  const char* read;
};
// GoogleTest finds this by argument-dependent lookup and prints the label in place of the raw
// bytes of the struct.
void PrintTo(const InputCase& c, std::ostream* out) { *out << c.label; }

class OpenedInputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(OpenedInputTest, IsReadAsTheFileOfItsBytes) {
  const InputCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray path = Bytes(dir, "in\xFF.txt");
  // The decoy is there in every case, the missing one too: a lookup through text would then
  // succeed and read "decoy\n" instead of failing.
  Write(Bytes(dir, "in\xEF\xBF\xBD.txt"), kDecoy);
  switch (c.kind) {
    case Kind::kRegular: Write(path, "given\n"); break;
    case Kind::kMissing: break;
    // No writer ever opens this FIFO, so a plain blocking open for reading would hang the test
    // instead of failing it.
    case Kind::kFifo: ASSERT_EQ(::mkfifo(path.constData(), 0600), 0); break;
    case Kind::kFolder: ASSERT_EQ(::mkdir(path.constData(), 0700), 0); break;
  }
  const QString shown = dir.path() + QStringLiteral("/in\uFFFD.txt");
  const FileName name = FileName::FromBytes(path);
  EXPECT_EQ(name.shown(), shown);

  const Expected<QString> opened = OpenedInputName(name);
  // Holds for all four kinds. Even the missing file gets a name here, and its error comes only
  // from the read below.
  ASSERT_TRUE(opened) << opened.message().toStdString();
  EXPECT_TRUE(opened->startsWith(u"/proc/self/fd/")) << opened->toStdString();
  EXPECT_EQ(ShownFileName(*opened), shown);
  EXPECT_EQ(TextSourceName(*opened), shown);
  const Expected<QString> text = ReadBoundedTextFile(*opened);
  if (c.kind == Kind::kRegular) {
    ASSERT_TRUE(text) << text.message().toStdString();
    EXPECT_EQ(*text, QString::fromUtf8(c.read));
  } else {
    ASSERT_FALSE(text);
    // The message must carry the shown name, not the /proc/self/fd path that was actually read.
    EXPECT_EQ(text.message(), QStringLiteral("Cannot read the file %1: %2").arg(shown, QString::fromUtf8(c.read)));
  }
  EXPECT_EQ(Read(Bytes(dir, "in\xEF\xBF\xBD.txt")), kDecoy);
}

// The label becomes the end of the test's name, as in
// Inputs/OpenedInputTest.IsReadAsTheFileOfItsBytes/Fifo, so labels must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Inputs, OpenedInputTest,
    ::testing::Values(InputCase{"Regular", Kind::kRegular, "given\n"},
                      InputCase{"Missing", Kind::kMissing, "No such file or directory"},
                      InputCase{"Fifo", Kind::kFifo, "it is a FIFO (named pipe), not a regular file"},
                      InputCase{"Folder", Kind::kFolder, "it is a folder, not a regular file"}),
    [](const auto& info) { return std::string(info.param.label); });

// A drop names its files by URL, percent-encoded bytes: a name that is not
// text is read as the file of those bytes, an ordinary one as before.
TEST(InputPathTest, AUrlOfBytesLeadsToThatFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Write(Bytes(dir, "in\xFF.txt"), "given\n");
  Write(Bytes(dir, "in\xEF\xBF\xBD.txt"), kDecoy);
  // Already percent-encoded, so that the encoded file names can be appended and the whole parsed
  // once by fromEncoded; %FF then stands for the single byte 0xFF.
  const QByteArray folder = QUrl::fromLocalFile(dir.path()).toEncoded();
  const Expected<QString> bytes = InputPath(QUrl::fromEncoded(folder + "/in%FF.txt"));
  ASSERT_TRUE(bytes) << bytes.message().toStdString();
  const Expected<QString> given = ReadBoundedTextFile(*bytes);
  ASSERT_TRUE(given) << given.message().toStdString();
  EXPECT_EQ(*given, QStringLiteral("given\n"));
  EXPECT_EQ(ShownFileName(*bytes), dir.path() + QStringLiteral("/in\uFFFD.txt"));
  // EF BF BD is valid UTF-8 for U+FFFD, so this name is text and comes back as the path itself.
  // Both files show the same name, yet each must lead to its own content.
  const Expected<QString> text = InputPath(QUrl::fromEncoded(folder + "/in%EF%BF%BD.txt"));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, dir.path() + QStringLiteral("/in\uFFFD.txt"));
  const Expected<QString> decoy = ReadBoundedTextFile(*text);
  ASSERT_TRUE(decoy) << decoy.message().toStdString();
  EXPECT_EQ(*decoy, QString::fromUtf8(kDecoy));
}

TEST(ShownFileNameTest, LeavesOtherPathsAsTheyAre) {
  // Near misses of the names that OpenedInputName makes: a descriptor it did not open, a path
  // continuing below one, and a last part that is no number. Matching the prefix alone would
  // wrongly accept them.
  for (const QString& path : {QStringLiteral("run.mgf"), QStringLiteral("/proc/self/fd/0"),
                              QStringLiteral("/proc/self/fd/7/run.mgf"), QStringLiteral("/proc/self/fd/x")})
    EXPECT_EQ(ShownFileName(path), path);
}

struct ResultCase {
  const char* label;
  QByteArray name;
  bool exists;  // an earlier result is there
};
void PrintTo(const ResultCase& c, std::ostream* out) { *out << c.label; }

class BytesResultTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(BytesResultTest, ReplacesTheFileOfThatNameAlone) {
  const ResultCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Write(Bytes(dir, "keep\xEF\xBF\xBD"), kDecoy);
  if (c.exists) Write(Bytes(dir, c.name), "earlier\n");
  // The whole path of a result runs here: a temporary file beside the target, named from the same
  // bytes, is written and then renamed over it.
  const Expected<void> written = WriteWholeFile(FileName::FromBytes(Bytes(dir, c.name)), "new\n");
  ASSERT_TRUE(written) << written.message().toStdString();
  EXPECT_EQ(Read(Bytes(dir, c.name)), "new\n");
  EXPECT_EQ(Read(Bytes(dir, "keep\xEF\xBF\xBD")), kDecoy);
}

// C3 opens a two-byte UTF-8 sequence that 28, a plain "(", does not continue, so that name is
// broken in another way than a lone FF.
INSTANTIATE_TEST_SUITE_P(Results, BytesResultTest,
                         ::testing::Values(ResultCase{"NewLoneByte", "keep\xFF", false},
                                           ResultCase{"EarlierLoneByte", "keep\xFF", true},
                                           ResultCase{"NewBrokenSequence", "keep\xC3\x28", false},
                                           ResultCase{"EarlierOrdinary", "keep.txt", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// A failure names the file as it shows, never by its temporary name.
TEST(BytesResultTest, AFolderOfThatNameIsRefusedByItsShownName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A folder is found when the target is resolved, before a temporary file is created, so the
  // refusal comes from opening the result and not from the rename.
  ASSERT_EQ(::mkdir(Bytes(dir, "out\xFF").constData(), 0700), 0);
  const Expected<void> written = WriteWholeFile(FileName::FromBytes(Bytes(dir, "out\xFF")), "new\n");
  ASSERT_FALSE(written);
  // Only the start is compared, since the refusal goes on with advice on what can be replaced.
  EXPECT_TRUE(written.message().startsWith(
      QStringLiteral("The result file %1 is a folder.").arg(dir.path() + QStringLiteral("/out\uFFFD"))))
      << written.message().toStdString();
}

}  // namespace
}  // namespace velmora
