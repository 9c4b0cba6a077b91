#include "go.h"

#include "message_texts.h"
#include "program_folder.h"
#include "species_table_loader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmora {
namespace {

// A program folder with a table of each mode, and a third table elsewhere.
class GoFolder {
 public:
  GoFolder() : scoped_(dir_.path()) {
    Write(SpeciesTablePath(IonMode::Positive, dir_.path()), "# positive\r\nNa\t1\t0\t1\t23\r\n");
    Write(SpeciesTablePath(IonMode::Negative, dir_.path()), "# negative\r\nCl\t-1\t0\t1\t35\r\n");
    Write(OtherTable(), "K\t1\t0\t2\t39\r\n");
    Write(BrokenTable(), "Na\t1\t0\r\n");
  }
  QString OtherTable() const { return dir_.filePath("other.txt"); }
  QString BrokenTable() const { return dir_.filePath("broken.txt"); }

 private:
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  QTemporaryDir dir_;
  ScopedProgramFolderForTesting scoped_;
};

struct PreparedCase {
  const char* name;
  IonMode mode;
  const char* parentIon;
  std::optional<QString> chargeNum;
  bool otherTable;
  // What the request holds: the molecule's mass and the second row, the
  // charge number and the pieces.
  int moleculeMass;
  const char* secondRow;
  double chargeNumber;
};

void PrintTo(const PreparedCase& c, std::ostream* os) { *os << c.name; }

const PreparedCase kPreparedCases[] = {
    {"PositiveModeTakesPositiveTxtAndChargeOne", IonMode::Positive, "301", std::nullopt, false, 300, "Na", 1},
    {"NegativeModeTakesNegativeTxtAndChargeMinusOne", IonMode::Negative, "299", std::nullopt, false, 300, "Cl", -1},
    {"TypedChargeNumberIsKept", IonMode::Negative, "299", QStringLiteral("2"), false, 300, "Cl", 2},
    {"NamedTableFileReplacesTheModesFile", IonMode::Positive, "301.6", std::nullopt, true, 301, "K", 1},
};

class PrepareGoGives : public ::testing::TestWithParam<PreparedCase> {};

TEST_P(PrepareGoGives, TheTableAndTheSearchInputs) {
  const PreparedCase& c = GetParam();
  GoFolder folder;
  GoTexts texts;
  texts.mode = c.mode;
  texts.parentIonText = QString::fromLatin1(c.parentIon);
  texts.adductIonText = QStringLiteral("323 3e2");
  texts.chargeNumText = c.chargeNum;
  texts.maxTypeText = QStringLiteral("1");
  if (c.otherTable) texts.tablePath = folder.OtherTable();
  const Expected<GoRequest> request = PrepareGo(texts);
  ASSERT_TRUE(request.ok()) << request.message().toStdString();
  ASSERT_EQ(request->table.rows.size(), 2U);
  EXPECT_EQ(request->table.rows[0].mass, c.moleculeMass);
  EXPECT_EQ(request->table.rows[0].maxCount, 2);  // the initial Max M
  EXPECT_EQ(request->table.rows[1].name, QString::fromLatin1(c.secondRow));
  EXPECT_EQ(request->inputs.chargeNumber, c.chargeNumber);
  EXPECT_EQ(request->inputs.typeLimit, 1);
  ASSERT_EQ(request->inputs.pieces.size(), 2U);
  EXPECT_EQ(request->inputs.PieceText(1).toString(), QStringLiteral("3e2"));
  EXPECT_EQ(request->inputs.pieces[1].value, 300);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrepareGoGives, ::testing::ValuesIn(kPreparedCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  const char* parentIon;
  const char* adductIon;
  bool brokenTable;
  QString message;  // with the broken table's path for %1
  FailureKind kind;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

const RefusedCase kRefusedCases[] = {
    {"ParentIonOfMassZero", "1", "323", false, InvalidParentIonMessage(), FailureKind::kRefused},
    {"ObservedMassBeyondTheDoubleRange", "301", "323 1e999", false, NumberFailureMessage("txtAdductIon", "1e999"),
     FailureKind::kInvalidInput},
    // The table is read first, so its fault is the one shown.
    {"TableFaultBeforeTheObservedMasses", "301", "1e999", true,
     QStringLiteral("%1, line 1: a table line needs five fields separated by TABs (name, charge, lowest count, "
                    "highest count, mass), but this one has 3: \"Na\t1\t0\""),
     FailureKind::kInvalidInput},
};

class PrepareGoRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PrepareGoRefuses, WithTheFirstFaultInTheOrderOfGo) {
  const RefusedCase& c = GetParam();
  GoFolder folder;
  GoTexts texts;
  texts.parentIonText = QString::fromLatin1(c.parentIon);
  texts.adductIonText = QString::fromLatin1(c.adductIon);
  if (c.brokenTable) texts.tablePath = folder.BrokenTable();
  const Expected<GoRequest> request = PrepareGo(texts);
  ASSERT_FALSE(request.ok());
  EXPECT_EQ(request.message(), c.brokenTable ? c.message.arg(folder.BrokenTable()) : c.message);
  EXPECT_EQ(request.failure().kind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrepareGoRefuses, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
