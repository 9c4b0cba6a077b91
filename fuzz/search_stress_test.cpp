// The search at the limits of its inputs: the largest table the loader
// accepts, 32766 data lines and so 32767 rows, searched for an observed-mass
// text of 10,000 pieces. One recursion level per row would need a deep stack;
// the search must complete within the ordinary one and its memory.
#include "composition_search.h"
#include "species_table_loader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace velmora {
namespace {

constexpr int kMostDataLines = 32766;

// The molecule (parent ion 301 in positive mode, so mass 300, up to 2 of it),
// Na in the first data line, H in the last, and 0..0 rows between them.
QByteArray LargestTable(int dataLines) {
  QByteArray file = "# the largest table\r\n";
  file += "Na\t1\t0\t1\t23\r\n";
  for (int i = 2; i < dataLines; ++i) file += "X\t0\t0\t0\t0\r\n";
  file += "H\t1\t0\t1\t1\r\n";
  return file;
}

bool WriteTable(const QTemporaryDir& folder, const QByteArray& bytes) {
  QFile file(SpeciesTablePath(IonMode::Positive, folder.path()));
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// 10,000 pieces: 1 to 9999 in order, with an empty piece (two blanks) in the
// middle and 323 once more at the end.
QString TenThousandPieces() {
  QStringList pieces;
  for (int m = 1; m <= 9998; ++m) {
    pieces.append(QString::number(m));
    if (m == 5000) pieces.append(QString());
  }
  pieces.append(QStringLiteral("323"));
  return pieces.join(u' ');
}

class RecordingSink : public CompositionSink {
 public:
  void ResultLine(QByteArrayView line) override { resultLines.append(line.toByteArray()); }
  void OutputLine(QStringView line) override { outputLines.append(line.toString()); }
  QList<QByteArray> resultLines;
  QStringList outputLines;
};

// The line of 1.txt for the given counts of M, Na and H: every row's term,
// the 0..0 rows as 0X.
QByteArray ResultLine(int m, int na, int h) {
  QByteArray line = QByteArray::number(m) + "M\t" + QByteArray::number(na) + "Na";
  for (int i = 2; i < kMostDataLines; ++i) line += "\t0X";
  return line + "\t" + QByteArray::number(h) + "H\r\n";
}

TEST(SearchStressTest, LargestTableAndTenThousandPieces) {
  ASSERT_EQ(TenThousandPieces().split(u' ').size(), 10000);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_TRUE(WriteTable(folder, LargestTable(kMostDataLines)));
  const Expected<SpeciesTable> table = LoadSpeciesTable(IonMode::Positive, folder.path(), u"2", u"301");
  ASSERT_TRUE(table.ok()) << table.message().toStdString();
  ASSERT_EQ(table->rows.size(), std::size_t{kMostDataLines} + 1);

  RecordingSink sink;
  const Expected<SearchSummary> summary = SearchCompositions(*table, TenThousandPieces(), u"1", u"3", sink);
  ASSERT_TRUE(summary.ok()) << summary.message().toStdString();

  // Charge 1 takes exactly one of Na and H; M varies slowest and each row
  // counts down, and 323 fits twice, at its place and at the end.
  const QStringList expectedOutput = {
      QStringLiteral("623 [2M+1Na]+1\r\n"), QStringLiteral("601 [2M+1H]+1\r\n"),
      QStringLiteral("323 [1M+1Na]+1\r\n"), QStringLiteral("323 [1M+1Na]+1\r\n"),
      QStringLiteral("301 [1M+1H]+1\r\n")};
  EXPECT_EQ(sink.outputLines, expectedOutput);
  const QList<QByteArray> expectedResults = {ResultLine(2, 1, 0), ResultLine(2, 0, 1), ResultLine(1, 1, 0),
                                             ResultLine(1, 1, 0), ResultLine(1, 0, 1)};
  EXPECT_TRUE(sink.resultLines == expectedResults) << sink.resultLines.size() << " result lines";
  EXPECT_EQ(summary->resultCount, 5);
  EXPECT_EQ(summary->fitCount, 5);
  EXPECT_FALSE(summary->stopped);
}

TEST(SearchStressTest, OneDataLineMoreThanTheLoaderAccepts) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_TRUE(WriteTable(folder, LargestTable(kMostDataLines + 1)));
  const Expected<SpeciesTable> table = LoadSpeciesTable(IonMode::Positive, folder.path(), u"2", u"301");
  ASSERT_FALSE(table.ok());
  EXPECT_TRUE(table.message().contains(QStringLiteral("32767"))) << table.message().toStdString();
}

}  // namespace
}  // namespace velmora
