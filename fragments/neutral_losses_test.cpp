/*
 * Checks the reading of loss lists from text: the names and order of good lists, the messages for
 * bad ones, the masses of common shipped losses, and how "include default" merges with entries of
 * one's own. Good and bad texts run as tables of named cases, so a new case needs only a new row.
 */
#include "neutral_losses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velmora::fragments {
namespace {

struct ListCase {
  const char* name;
  const char* text;
  std::vector<std::string> losses;  // names, in order
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class LossListReads : public ::testing::TestWithParam<ListCase> {};

TEST_P(LossListReads, GivesTheLossesInOrder) {
  const auto list = ReadLossList(QString::fromUtf8(GetParam().text), QStringLiteral("losses.txt"));
  ASSERT_TRUE(list.ok()) << list.message().toStdString();
  std::vector<std::string> names;
  for (const NeutralLoss& loss : *list) names.push_back(loss.name.toStdString());
  EXPECT_EQ(names, GetParam().losses);
}

// Names are expected as written in the list, not in Hill order, so HCOOH and MeOH come back
// unchanged. The second text also mixes line endings and indents a formula.
const ListCase kLists[] = {
    {"OneALine", "H2O\nNH3\n", {"H2O", "NH3"}},
    {"CommentsAndBlanks", "# mine\n\n  CO2   # carbon dioxide\r\nHCOOH\n", {"CO2", "HCOOH"}},
    {"AbbreviationsRead", "MeOH\n", {"MeOH"}},
};
INSTANTIATE_TEST_SUITE_P(Lists, LossListReads, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
  const char* name;
  const char* text;
  const char* message;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class LossListFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LossListFaults, NameTheLine) {
  const auto list = ReadLossList(QString::fromUtf8(GetParam().text), QStringLiteral("losses.txt"));
  ASSERT_FALSE(list.ok());
  // Only the start of the message is compared, so a case can pin the source and line and leave the
  // formula parser's own wording open, as NoFormula does.
  EXPECT_EQ(list.message().toStdString().substr(0, std::string(GetParam().message).size()), GetParam().message);
}

// Line numbers count from 1. An empty list is a fault of the whole text, so its message carries no
// line number.
const FaultCase kFaults[] = {
    {"Twice", "H2O\nCO\nH2O\n", "losses.txt:3: \"H2O\" is listed twice"},
    {"TwiceInOtherWords", "HCOOH\nCH2O2\n", "losses.txt:2: \"CH2O2\" is listed twice"},
    {"NoFormula", "H2O\nwater\n", "losses.txt:2: "},
    {"Empty", "# nothing\n", "losses.txt: the list names no loss"},
};
INSTANTIATE_TEST_SUITE_P(Faults, LossListFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShippedLosses, HoldTheCommonLossesWithTheirMasses) {
  // Monoisotopic masses from the element masses: H2O 18.010565, NH3 17.026549,
  // CO 27.994915, CO2 43.989829, HCOOH 46.005479, C6H10O5 162.052823.
  const struct {
    const char* name;
    double mass;
  } expected[] = {{"H2O", 18.010565}, {"NH3", 17.026549}, {"CO", 27.994915},
                  {"CO2", 43.989829}, {"HCOOH", 46.005479}, {"C6H10O5", 162.052823}};
  const LossList& shipped = ShippedLosses();
  for (const auto& loss : expected) {
    const auto it = std::find_if(shipped.begin(), shipped.end(),
                                 [&](const NeutralLoss& l) { return l.name == QLatin1String(loss.name); });
    // Stops the test before the missing entry would be dereferenced below.
    ASSERT_NE(it, shipped.end()) << loss.name;
    EXPECT_NEAR(it->mass, loss.mass, 1e-6) << loss.name;
  }
}

// The include must come after C3H6 for that entry to stay in front. The size check also relies on
// C3H6 not being a shipped loss: if it were, the include would skip it and the sizes would be
// equal.
TEST(LossList, IncludeDefaultAddsTheShippedOnesOnce) {
  const auto list = ReadLossList(u"C3H6\ninclude default\nH2O\n", QStringLiteral("losses.txt"));
  ASSERT_FALSE(list.ok());  // H2O is among the shipped ones
  EXPECT_EQ(list.message().toStdString(), "losses.txt:3: \"H2O\" is listed twice");
  const auto extended = ReadLossList(u"C3H6\ninclude default\n", QStringLiteral("losses.txt"));
  ASSERT_TRUE(extended.ok()) << extended.message().toStdString();
  EXPECT_EQ(extended->size(), ShippedLosses().size() + 1);
  EXPECT_EQ(extended->front().name, u"C3H6");
}

}  // namespace
}  // namespace velmora::fragments
