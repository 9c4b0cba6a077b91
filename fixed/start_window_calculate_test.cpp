// The Calculate buttons of both mode tabs, driven by typing and clicking.

#include "start_window_test_support.h"

#include "message_texts.h"

#include <string>
#include <vector>

namespace velmora {
namespace {

// The messages are compared whole with the recorded prompts, so even the absent blank after the
// comma in kNoResults counts.
const QString kTooMany = QStringLiteral("Too many results!!!");
const QString kNoResults = QStringLiteral("Sorry,no results!");
const QString kEmptyInput = QStringLiteral("Please input M-1 and adduct ion.");

// Holds what sets one mode tab apart from the other: its input boxes, its button, and the members
// of Text9 to Text16 that carry its limits (limitMember) and its top result row (firstRow).
struct Tab {
  int index;
  const char* ionBox;
  const char* adductBox;
  const char* command;
  int limitMember;
  int firstRow;
};

// The cases point at these two objects, and the test compares addresses to pick the other tab, so
// a case must not point at a copy.
constexpr Tab kNegative = {kNegativeTabIndex, "Text7_0", "Text8_0", "Command3", 6, 0};
constexpr Tab kPositive = {kPositiveTabIndex, "Text7_1", "Text8_1", "Command2", 7, 8};

class StartWindowCalculate : public StartWindowFixture {
 protected:
  // Clears both boxes first, so a second call in one test replaces the earlier input. The keys
  // arrive one at a time and pass the digit check after each, so a text with a point would be
  // emptied on the way; an empty string leaves its box empty.
  void Enter(const Tab& tab, const char* ion, const char* adduct) {
    ShowTab(tab.index);
    Box(tab.ionBox)->clear();
    Box(tab.adductBox)->clear();
    QTest::keyClicks(Box(tab.ionBox), QString::fromUtf8(ion));
    QTest::keyClicks(Box(tab.adductBox), QString::fromUtf8(adduct));
  }

  // Columns count from 1, and column 1 is Text9, hence 8 + column: column 3 on the negative tab is
  // Text11_6.
  void SetLimit(const Tab& tab, int column, const char* text) {
    Box(8 + column, tab.limitMember)->setText(QString::fromUtf8(text));
  }

  void Click(const Tab& tab) {
    ShowTab(tab.index);
    QTest::mouseClick(Find<QPushButton>(tab.command), Qt::LeftButton);
  }

  // Row r (1 to 6) of the tab's grid, the eight texts joined by blanks.
  std::string Row(const Tab& tab, int r) const {
    std::string out;
    for (int column = 1; column <= 8; ++column) {
      if (column > 1) out += ' ';
      // Rows count from 1 as well: row 3 of the positive tab is member 8 + 3 - 1 = 10.
      out += Box(8 + column, tab.firstRow + r - 1)->text().toStdString();
    }
    return out;
  }

  std::vector<std::string> Grid(const Tab& tab) const {
    std::vector<std::string> rows;
    for (int r = 1; r <= 6; ++r) rows.push_back(Row(tab, r));
    return rows;
  }
};

// Eight empty texts joined by seven blanks, which is what Row returns for a row without a result.
const std::string kEmptyRow = "       ";

// Pads the expected matches to the six rows that Grid returns, so a case lists just the rows it
// fills.
std::vector<std::string> Rows(std::vector<std::string> rows) {
  while (rows.size() < 6) rows.push_back(kEmptyRow);
  return rows;
}

struct CalculateCase {
  const char* name;
  const Tab* tab;
  const char* ion;
  const char* adduct;
  std::vector<std::pair<int, const char*>> limits;  // column, text; others at their start values
  std::vector<std::string> rows;                   // the grid afterwards, top row first
  QStringList prompts;
};

void PrintTo(const CalculateCase& c, std::ostream* os) { *os << c.name; }

class StartWindowCalculateCase : public StartWindowCalculate, public ::testing::WithParamInterface<CalculateCase> {};

TEST_P(StartWindowCalculateCase, FillsTheGridAndShowsTheMessages) {
  const CalculateCase& c = GetParam();
  Enter(*c.tab, c.ion, c.adduct);
  for (const auto& [column, text] : c.limits) SetLimit(*c.tab, column, text);
  // Makes sure that typing the input and setting the limits raised no message, so the prompts
  // compared below come from the click alone.
  ASSERT_TRUE(recorder_.prompts.isEmpty());
  Click(*c.tab);
  EXPECT_EQ(Grid(*c.tab), Rows(c.rows));
  EXPECT_EQ(recorder_.prompts, c.prompts);
  // The other tab's grid is never touched.
  EXPECT_EQ(Grid(c.tab == &kNegative ? kPositive : kNegative), Rows({}));
}

// The sums behind the rows: M is one above the ion on the negative tab and one below it on the
// positive tab. Negative 100 to 100 is 101 + 35 (Cl) - 2 x 18 (H2O), or 101 - 1 (H). Positive 100
// to 122 is 99 + 23 (Na), or 99 + 41 (CH3CN) - 36 + 18 (NH4). A limit of 1.5 in column 7 gives the
// count -0.5, as 99 + 1 - 9 = 91, while 2.5 in column 8 still gives whole counts.
INSTANTIATE_TEST_SUITE_P(
    WorkedCases, StartWindowCalculateCase,
    ::testing::Values(
        CalculateCase{"Negative100To100", &kNegative, "100", "100", {},
                      {"1 0 0 0 0 0 1 -2", "1 0 0 -1 0 0 0 0"}, {}},
        CalculateCase{"Negative100To136", &kNegative, "100", "136", {},
                      {"1 0 0 0 0 0 1 0", "1 0 0 -1 0 0 0 2"}, {}},
        CalculateCase{"Negative100To218SeventhMatchIsAMessage", &kNegative, "100", "218", {},
                      {"1 0 0 0 0 2 1 0", "1 0 0 -1 0 2 0 2", "1 0 2 -2 1 0 0 -1", "1 1 0 0 1 0 1 0",
                       "1 1 0 -1 1 0 0 2", "1 2 1 -2 0 0 2 -2"},
                      {kTooMany}},
        CalculateCase{"Positive100To100", &kPositive, "100", "100", {}, {"1 0 0 1 0 0 0 0"}, {}},
        CalculateCase{"Positive100To117", &kPositive, "100", "117", {}, {"1 0 0 0 0 0 0 1"}, {}},
        CalculateCase{"Positive100To122", &kPositive, "100", "122", {},
                      {"1 0 0 0 0 1 -2 1", "1 1 0 0 0 0 0 0"}, {}},
        CalculateCase{"PositiveH2OLimitOneAndAHalf", &kPositive, "100", "91", {{7, "1.5"}},
                      {"1 0 0 1 0 0 -0.5 0"}, {}},
        CalculateCase{"NegativeH2OLimitTwoAndAHalf", &kNegative, "100", "100", {{8, "2.5"}},
                      {"1 0 0 0 0 0 1 -2", "1 0 0 -1 0 0 0 0"}, {}},
        CalculateCase{"NegativeNoMatch", &kNegative, "100", "1", {}, {}, {kNoResults}},
        CalculateCase{"EmptyMoleculeLimit", &kPositive, "100", "100", {{1, ""}}, {}, {kNoResults}},
        CalculateCase{"ZeroMoleculeLimit", &kNegative, "100", "100", {{1, "0"}}, {}, {kNoResults}},
        CalculateCase{"EmptyIon", &kNegative, "", "100", {}, {}, {kEmptyInput}},
        CalculateCase{"EmptyAdductIon", &kPositive, "100", "", {}, {}, {kEmptyInput}},
        CalculateCase{"LimitBeyondDoubleRange", &kNegative, "100", "100", {{3, "1e999"}}, {},
                      {NumberFailureMessage(QStringLiteral("Text11(6)"), QStringLiteral("1e999"))}},
        CalculateCase{"Column8LimitOutOf16Bits", &kPositive, "100", "100", {{8, "40000"}}, {},
                      {NumberFailureMessage(QStringLiteral("Text16(7)"), QStringLiteral("40000"))}},
        // The match found before the failure stays in the grid.
        CalculateCase{"FailureAfterAMatchKeepsTheRow", &kPositive, "100", "117",
                      {{2, "0"}, {3, "0"}, {4, "0"}, {5, "0"}, {6, "0"}, {7, "0"}, {8, "32767"}},
                      {"1 0 0 0 0 0 0 1"},
                      {NumberFailureMessage(QStringLiteral("Text16(7)"), QStringLiteral("32767")) +
                       QStringLiteral(" The NH4 count cannot step past 32767.")}}),
    [](const ::testing::TestParamInfo<CalculateCase>& info) { return std::string(info.param.name); });

// Ten matches fill the six rows, and the other four raise one message apiece.
TEST_F(StartWindowCalculate, TenMatchesShowSixRowsAndFourMessages) {
  Enter(kNegative, "100", "240");
  Click(kNegative);
  for (const std::string& row : Grid(kNegative)) EXPECT_NE(row, kEmptyRow);
  EXPECT_EQ(recorder_.prompts, QStringList(QList<QString>(4, kTooMany)));
}

TEST_F(StartWindowCalculate, TooManyShowsWhileTheSixRowsStandAndTheSearchWaits) {
  Enter(kNegative, "100", "218");
  std::vector<std::vector<std::string>> gridsWhileOpen;
  // Runs while the message is open, so it captures the grid as the user would see it behind the
  // box.
  recorder_.onShow = [&](const QString&) { gridsWhileOpen.push_back(Grid(kNegative)); };
  Click(kNegative);
  // Must stop the test on failure, because front() below needs an element.
  ASSERT_EQ(gridsWhileOpen.size(), 1u);
  EXPECT_EQ(gridsWhileOpen.front(), Grid(kNegative));
  EXPECT_EQ(gridsWhileOpen.front().back(), "1 2 1 -2 0 0 2 -2");
}

TEST_F(StartWindowCalculate, EmptyInputKeepsTheRowsOfTheEarlierSearch) {
  Enter(kPositive, "100", "122");
  Click(kPositive);
  const std::vector<std::string> before = Grid(kPositive);
  // Proves that there are rows to keep; two empty grids would also compare equal below.
  ASSERT_EQ(before, Rows({"1 0 0 0 0 1 -2 1", "1 1 0 0 0 0 0 0"}));
  Box("Text8_1")->clear();
  Click(kPositive);
  EXPECT_EQ(Grid(kPositive), before);
  EXPECT_EQ(recorder_.prompts, QStringList{kEmptyInput});
}

TEST_F(StartWindowCalculate, SecondSearchWithFewerMatchesLeavesNoOldRows) {
  Enter(kNegative, "100", "218");
  Click(kNegative);
  Enter(kNegative, "100", "100");
  Click(kNegative);
  EXPECT_EQ(Grid(kNegative), Rows({"1 0 0 0 0 0 1 -2", "1 0 0 -1 0 0 0 0"}));
  Enter(kNegative, "100", "1");
  Click(kNegative);
  EXPECT_EQ(Grid(kNegative), Rows({}));
  // The prompts add up over the three clicks: the first search raises kTooMany, the second
  // nothing, the third kNoResults.
  EXPECT_EQ(recorder_.prompts, (QStringList{kTooMany, kNoResults}));
}

TEST_F(StartWindowCalculate, FailureBeforeAnyMatchLeavesTheGridEmptied) {
  Enter(kNegative, "100", "100");
  Click(kNegative);
  // The first click has filled two rows, so an empty grid after the second shows that the old rows
  // go even when a limit cannot be read.
  SetLimit(kNegative, 1, "1e999");
  Click(kNegative);
  EXPECT_EQ(Grid(kNegative), Rows({}));
  EXPECT_EQ(recorder_.prompts, QStringList{NumberFailureMessage(QStringLiteral("Text9(6)"), QStringLiteral("1e999"))});
}

TEST_F(StartWindowCalculate, PastedFractionalIonIsSearchedAsRead) {
  ShowTab(kNegative.index);
  // Inserted in one change, because typing would pass through "100.", which the digit check
  // empties. The search then uses 101.5 for M: 2 x 101.5 - 1 = 202, and 203 + 35 - 36 = 202.
  Box("Text7_0")->insert(QStringLiteral("100.5"));
  QTest::keyClicks(Box("Text8_0"), QStringLiteral("202"));
  Click(kNegative);
  EXPECT_EQ(Grid(kNegative), Rows({"2 0 0 0 0 0 1 -2", "2 0 0 -1 0 0 0 0"}));
  EXPECT_TRUE(recorder_.prompts.isEmpty());
}

TEST_F(StartWindowCalculate, BothTabsKeepTheirOwnResults) {
  Enter(kNegative, "100", "100");
  Click(kNegative);
  Enter(kPositive, "100", "117");
  Click(kPositive);
  EXPECT_EQ(Grid(kNegative), Rows({"1 0 0 0 0 0 1 -2", "1 0 0 -1 0 0 0 0"}));
  EXPECT_EQ(Grid(kPositive), Rows({"1 0 0 0 0 0 0 1"}));
  EXPECT_TRUE(recorder_.prompts.isEmpty());
}

}  // namespace
}  // namespace velmora
