// The digit check of the ion and adduct-ion boxes, driven through the real
// text boxes.

#include "start_window_test_support.h"

#include <QSignalBlocker>

#include <functional>
#include <string>

namespace velmora {
namespace {

// Compared whole with the recorded prompts, once for each message a case expects.
const QString kNotANumber = QStringLiteral("Please input a number!");

struct DigitCheckCase {
  const char* name;
  const char* box;
  int tab;
  // Receives the box after it has the focus and makes the change under test, by keys, by insert or
  // by setText.
  std::function<void(QLineEdit*)> edit;
  const char* text;  // the box's text afterwards
  int messages;      // "Please input a number!" boxes shown
};

void PrintTo(const DigitCheckCase& c, std::ostream* os) { *os << c.name; }

class StartWindowDigitCheck : public StartWindowFixture, public ::testing::WithParamInterface<DigitCheckCase> {};

TEST_P(StartWindowDigitCheck, LooksOnlyAtTheLastCharacter) {
  const DigitCheckCase& c = GetParam();
  ShowTab(c.tab);
  QLineEdit* box = Box(c.box);
  ASSERT_NE(box, nullptr);
  box->setFocus();
  c.edit(box);
  EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
  // A count of 0 builds an empty list, so the cases without a message also prove that none
  // appeared.
  EXPECT_EQ(recorder_.prompts, QStringList(QList<QString>(c.messages, kNotANumber)));
}

// Sends one key at a time, so the check sees each text in between: "12." is checked as "1", "12"
// and "12.". An insert is checked once, with the final text.
void Type(QLineEdit* box, const char* keys) { QTest::keyClicks(box, QString::fromUtf8(keys)); }

// In MinusTypedFirst the "-" is the last character of its own text, so the box is emptied at once
// and the 5 lands in an empty box: one message, text "5". The full-width digit is a digit in
// Unicode but is refused, so the check accepts less than QChar::isDigit would. The typed limit-box
// case starts from the limit "3", which is why its keys end up behind a 3.
INSTANTIATE_TEST_SUITE_P(
    Edits, StartWindowDigitCheck,
    ::testing::Values(
        // The point at the end empties the whole box, the 12 included.
        DigitCheckCase{"TypedPointAfterDigits", "Text7_0", kNegativeTabIndex, [](QLineEdit* b) { Type(b, "12."); },
                       "", 1},
        DigitCheckCase{"PointTypedBetweenDigits", "Text7_0", kNegativeTabIndex,
                       [](QLineEdit* b) {
                         // The point goes in between the digits, so the last character is still
                         // the 2 and nothing is refused.
                         Type(b, "12");
                         b->setCursorPosition(1);
                         QTest::keyClick(b, Qt::Key_Period);
                       },
                       "1.2", 0},
        // A paste is one change of the text.
        DigitCheckCase{"PastedNumberEndingInDigit", "Text8_1", kPositiveTabIndex,
                       [](QLineEdit* b) { b->insert(QStringLiteral("12.5")); }, "12.5", 0},
        DigitCheckCase{"PastedTextEndingInLetter", "Text8_1", kPositiveTabIndex,
                       [](QLineEdit* b) { b->insert(QStringLiteral("12a")); }, "", 1},
        DigitCheckCase{"BlankTypedAfterDigits", "Text7_1", kPositiveTabIndex, [](QLineEdit* b) { Type(b, "12 "); },
                       "", 1},
        DigitCheckCase{"MinusTypedFirst", "Text8_0", kNegativeTabIndex, [](QLineEdit* b) { Type(b, "-5"); }, "5", 1},
        DigitCheckCase{"FullWidthDigit", "Text8_0", kNegativeTabIndex,
                       [](QLineEdit* b) { b->insert(QStringLiteral("1\uFF12")); }, "", 1},
        DigitCheckCase{"DeletingTheLastCharacter", "Text7_0", kNegativeTabIndex,
                       [](QLineEdit* b) {
                         Type(b, "1");
                         // Leaves an empty text, which has no last character to check and must
                         // pass without a message.
                         QTest::keyClick(b, Qt::Key_Backspace);
                       },
                       "", 0},
        DigitCheckCase{"ChangeMadeByTheProgram", "Text7_1", kPositiveTabIndex,
                       [](QLineEdit* b) { b->setText(QStringLiteral("7x")); }, "", 1},
        DigitCheckCase{"DigitsOnly", "Text8_0", kNegativeTabIndex, [](QLineEdit* b) { Type(b, "0123456789"); },
                       "0123456789", 0},
        // The limit boxes have no check.
        DigitCheckCase{"LimitBoxTakesAnyText", "Text9_6", kNegativeTabIndex, [](QLineEdit* b) { Type(b, "a.- "); },
                       "3a.- ", 0},
        DigitCheckCase{"PositiveLimitBoxTakesAnyText", "Text16_7", kPositiveTabIndex,
                       [](QLineEdit* b) { b->setText(QStringLiteral("-x")); }, "-x", 0}),
    [](const ::testing::TestParamInfo<DigitCheckCase>& info) { return std::string(info.param.name); });

// A plain test on the parameterised fixture: it has no parameter, so it must not call GetParam().
TEST_F(StartWindowDigitCheck, BoxIsEmptiedOnlyAfterTheMessageIsClosed) {
  ShowTab(kNegativeTabIndex);
  QStringList textsWhileOpen;
  recorder_.onShow = [&](const QString&) { textsWhileOpen.append(Box("Text7_0")->text()); };
  QTest::keyClicks(Box("Text7_0"), QStringLiteral("12."));
  // The refused text is still in the box while the message is open, point included; the emptying
  // follows.
  EXPECT_EQ(textsWhileOpen, QStringList{QStringLiteral("12.")});
  EXPECT_TRUE(Box("Text7_0")->text().isEmpty());
}

TEST_F(StartWindowDigitCheck, AChangeOfEitherMemberChecksBothMembersZeroFirst) {
  ShowTab(kPositiveTabIndex);
  {
    // A text that never went through the check, to see that member 1 is
    // checked after a change of member 0.
    const QSignalBlocker quiet(Box("Text7_1"));
    // The blocker holds back the change signal until the brace closes; after that, changes of this
    // box are checked again.
    Box("Text7_1")->setText(QStringLiteral("2y"));
  }
  QStringList stateWhileOpen;
  recorder_.onShow = [&](const QString&) {
    stateWhileOpen.append(Box("Text7_0")->text() + QLatin1Char('|') + Box("Text7_1")->text());
  };
  Box("Text7_0")->setText(QStringLiteral("1x"));
  // Member 0 is reported first, with both texts standing. By the second message member 0 is empty
  // and member 1 is still to be emptied. There is no third entry, so the emptying, itself a change
  // of text, adds no message.
  EXPECT_EQ(stateWhileOpen, (QStringList{QStringLiteral("1x|2y"), QStringLiteral("|2y")}));
  EXPECT_EQ(recorder_.prompts, (QStringList{kNotANumber, kNotANumber}));
  EXPECT_TRUE(Box("Text7_0")->text().isEmpty());
  EXPECT_TRUE(Box("Text7_1")->text().isEmpty());
}

TEST_F(StartWindowDigitCheck, EachArrayChecksOnlyItsOwnMembers) {
  ShowTab(kNegativeTabIndex);
  {
    const QSignalBlocker quiet(Box("Text8_0"));
    // Plants a text that the Text8 check would refuse, to show that a change in Text7 does not
    // look at it.
    Box("Text8_0")->setText(QStringLiteral("3z"));
  }
  QTest::keyClicks(Box("Text7_0"), QStringLiteral("1"));
  EXPECT_TRUE(recorder_.prompts.isEmpty());
  EXPECT_EQ(Box("Text8_0")->text(), QStringLiteral("3z"));
  // A change of Text8(1) checks Text8(0) as well.
  QTest::keyClicks(Box("Text8_1"), QStringLiteral("4"));
  // The one message is for the planted "3z" in member 0; the "4" typed into member 1 passes and
  // stays.
  EXPECT_EQ(recorder_.prompts, QStringList{kNotANumber});
  EXPECT_TRUE(Box("Text8_0")->text().isEmpty());
  EXPECT_EQ(Box("Text8_1")->text(), QStringLiteral("4"));
  EXPECT_EQ(Box("Text7_0")->text(), QStringLiteral("1"));
}

}  // namespace
}  // namespace velmora
