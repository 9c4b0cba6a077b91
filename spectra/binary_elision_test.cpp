#include "binary_elision.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace velmora::spectra::detail {
namespace {

// A source that hands out at most `piece` bytes a read, so that every
// marker falls across a boundary somewhere.
class Trickle : public QIODevice {
 public:
  Trickle(QByteArray bytes, qint64 piece) : bytes_(std::move(bytes)), piece_(piece) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 count = std::min({maxSize, piece_, static_cast<qint64>(bytes_.size()) - at_});
    std::copy_n(bytes_.constData() + at_, count, data);
    at_ += count;
    return count;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
  qint64 piece_;
  qint64 at_ = 0;
};

const std::string kTime = R"(<cvParam cvRef="MS" accession="MS:1000016" name="scan start time" value="12.5"/>)";

struct ElisionCase {
  std::string name;
  std::string xml;
  std::string elided;
};

void PrintTo(const ElisionCase& c, std::ostream* out) { *out << c.name; }

class BinaryElisionTest : public ::testing::TestWithParam<ElisionCase> {};

TEST_P(BinaryElisionTest, LeavesOutTheArraysOfTimedSpectraOnly) {
  const ElisionCase& c = GetParam();
  for (const qint64 piece : {1, 3, 17, 100000}) {
    Trickle source(QByteArray::fromStdString(c.xml), piece);
    BinaryElisionDevice device(source);
    EXPECT_EQ(device.readAll().toStdString(), c.elided) << "read " << piece << " bytes at a time";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Spectra, BinaryElisionTest,
    ::testing::Values(
        ElisionCase{"Timed", "<spectrum id=\"a\"><scan>" + kTime + "</scan><binary>AAAA+/==</binary></spectrum>",
                    "<spectrum id=\"a\"><scan>" + kTime + "</scan><binary></binary></spectrum>"},
        ElisionCase{"WithoutTime", "<spectrumList><spectrum id=\"a\"><binary>AAAA</binary></spectrum>",
                    "<spectrumList><spectrum id=\"a\"><binary>AAAA</binary></spectrum>"},
        ElisionCase{"TimeThatIsNoNumber",
                    R"(<spectrum id="a"><cvParam accession="MS:1000016" value="soon"/><binary>AAAA</binary></spectrum>)",
                    R"(<spectrum id="a"><cvParam accession="MS:1000016" value="soon"/><binary>AAAA</binary></spectrum>)"},
        ElisionCase{"SecondSpectrumWithoutTime",
                    "<spectrum id=\"a\">" + kTime + "<binary>AAAA</binary><binary>BBBB</binary></spectrum>\n"
                    "<spectrum\nid=\"b\"><binary>CCCC</binary></spectrum>",
                    "<spectrum id=\"a\">" + kTime + "<binary></binary><binary></binary></spectrum>\n"
                    "<spectrum\nid=\"b\"><binary>CCCC</binary></spectrum>"},
        ElisionCase{"CutInsideTheArray", "<spectrum id=\"a\">" + kTime + "<binary>AAAA", "<spectrum id=\"a\">" + kTime + "<binary>"}),
    [](const auto& info) { return info.param.name; });

// Kept aside, each text left out is given back once by the mark in its
// place; a text passed over is let go, and a mark of another device or made
// up is no mark.
TEST(BinaryElisionKeepAside, GivesBackEachTextByItsMark) {
  const std::string xml = "<spectrum id=\"a\">" + kTime + "<binary>AAAA</binary><binary>BBBB</binary></spectrum>"
                          "<spectrum id=\"b\"><binary>CCCC</binary></spectrum>";
  for (const qint64 piece : {1, 3, 100000}) {
    Trickle source(QByteArray::fromStdString(xml), piece);
    BinaryElisionDevice device(source);
    device.KeepAside();
    const QByteArray out = device.readAll();
    QList<QByteArray> marks;
    for (const QByteArray& part : out.split('<')) {
      if (part.startsWith("binary>")) marks.push_back(part.mid(7));
    }
    ASSERT_EQ(marks.size(), 3) << out.toStdString();
    EXPECT_EQ(marks[2], "CCCC");  // not timed: left in
    EXPECT_TRUE(marks[0].startsWith('#') && marks[1].startsWith('#')) << out.toStdString();
    EXPECT_EQ(device.Elided(marks[0].left(marks[0].indexOf(':') + 1) + "7"), std::nullopt);  // no such text
    EXPECT_EQ(device.Elided("#0:0"), std::nullopt);
    EXPECT_EQ(device.Elided(marks[1]), QByteArray("BBBB"));
    EXPECT_EQ(device.Elided(marks[0]), std::nullopt);  // passed over
    EXPECT_EQ(device.Elided(marks[1]), std::nullopt);  // given once
    Trickle again(QByteArray::fromStdString(xml), piece);
    BinaryElisionDevice other(again);
    other.KeepAside();
    other.readAll();
    EXPECT_EQ(other.Elided(marks[0]), std::nullopt);  // another device's mark
  }
}

}  // namespace
}  // namespace velmora::spectra::detail
