#include "ion_list.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace velmora::spectra {
// Found by the test's parameter printing, which looks in the enum's namespace.
inline void PrintTo(Polarity polarity, std::ostream* out) {
  *out << (polarity == Polarity::kPositive ? "positive" : polarity == Polarity::kNegative ? "negative" : "unknown");
}
}  // namespace velmora::spectra

namespace velmora::explain {
namespace {

using spectra::Polarity;

chemistry::IonSpecies Ion(const char* text) { return *chemistry::ParseIonSpecies(QString::fromUtf8(text)); }

const IonEntry* Find(const IonList& list, const char* notation) {
  const chemistry::IonSpecies species = Ion(notation);
  for (const IonEntry& entry : list)
    if (entry.species == species) return &entry;
  return nullptr;
}

std::vector<std::string> Notations(const IonList& list) {
  std::vector<std::string> notations;
  for (const IonEntry& entry : list) notations.push_back(entry.notation.toStdString());
  return notations;
}

class ShippedList : public testing::TestWithParam<Polarity> {};

TEST_P(ShippedList, CoversTheCommonIonsOfItsMode) {
  const Polarity polarity = GetParam();
  const IonList& list = DefaultIonList(polarity);
  ASSERT_GE(list.size(), 15u);
  const int sign = polarity == Polarity::kNegative ? -1 : 1;
  int maxCharge = 0;
  int maxMultimer = 0;
  std::set<std::string> seen;
  for (const IonEntry& entry : list) {
    EXPECT_GT(entry.species.charge * sign, 0) << entry.notation.toStdString();
    EXPECT_GT(entry.prior, 0);
    EXPECT_LE(entry.prior, 1);
    EXPECT_TRUE(seen.insert(entry.notation.toStdString()).second) << entry.notation.toStdString();
    maxCharge = std::max(maxCharge, std::abs(entry.species.charge));
    maxMultimer = std::max(maxMultimer, entry.species.multimer);
  }
  EXPECT_EQ(maxCharge, 3);
  EXPECT_EQ(maxMultimer, 3);
  // The ion a mode is named for is the most common one.
  const IonEntry* main = Find(list, sign > 0 ? "[M+H]+" : "[M-H]-");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->prior, 1.0);
}

TEST_P(ShippedList, FileWritesEveryIonInItsCanonicalNotation) {
  // So that the shipped text reads exactly as the program writes its answers.
  const QString text = DefaultIonListText(GetParam());
  std::vector<std::string> written;
  for (QStringView line : QStringView(text).split(u'\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    written.push_back(line.split(u' ', Qt::SkipEmptyParts)[0].toString().toStdString());
  }
  EXPECT_EQ(written, Notations(DefaultIonList(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Modes, ShippedList, testing::Values(Polarity::kPositive, Polarity::kNegative),
                         [](const auto& info) { return info.param == Polarity::kPositive ? "Positive" : "Negative"; });

TEST(UserList, ReplacesTheShippedListWithItsOwnIons) {
  const auto list = ReadIonList(u"# my ions\n[M+H]+ 1\n[M+Na]+\t0.4  # sodium\n\n[M+Ag]+\n", u"mine.txt"_qs,
                                Polarity::kPositive);
  ASSERT_TRUE(list.ok()) << list.message().toStdString();
  EXPECT_EQ(Notations(*list), (std::vector<std::string>{"[M+H]+", "[M+Na]+", "[M+Ag]+"}));
  EXPECT_DOUBLE_EQ((*list)[1].prior, 0.4);
  EXPECT_DOUBLE_EQ((*list)[2].prior, 0.1);  // the prior of an ion given without one
}

TEST(UserList, TheShortFormsOfTheFieldReadAsTheirBracketNotation) {
  const auto list = ReadIonList(u"M+H 1\nM+Na+ 0.4\n[M+NH4] 0.3\n2M+Na\nM+2H 0.2\n"_qs, u"mine.txt"_qs, Polarity::kPositive);
  ASSERT_TRUE(list.ok()) << list.message().toStdString();
  EXPECT_EQ(Notations(*list), (std::vector<std::string>{"[M+H]+", "[M+Na]+", "[M+NH4]+", "[2M+Na]+", "[M+2H]2+"}));
}

TEST(UserList, ExtendsTheShippedListAndLaterPriorsCount) {
  const auto list = ReadIonList(u"include default\n[M+Hac-H]- 0.9\n[M+I]- 0.05\n", u"mine.txt"_qs,
                                Polarity::kNegative);
  ASSERT_TRUE(list.ok()) << list.message().toStdString();
  EXPECT_EQ(list->size(), DefaultIonList(Polarity::kNegative).size() + 1);
  ASSERT_NE(Find(*list, "[M+CH3COO]-"), nullptr);
  EXPECT_DOUBLE_EQ(Find(*list, "[M+CH3COO]-")->prior, 0.9);
  EXPECT_NE(Find(*list, "[M+I]-"), nullptr);
}

TEST(UserList, LimitsDropMultimersAndHighCharges) {
  const auto list = ReadIonList(u"[M+H]+\n[2M+H]+\n[M+2H]2+\n[M+3H]3+\n", u"mine.txt"_qs, Polarity::kPositive,
                                IonLimits{2, 1});
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(Notations(*list), (std::vector<std::string>{"[M+H]+", "[M+2H]2+"}));
}

TEST(UserList, LoadsFromAFileAndNamesAnUnreadableOne) {
  QTemporaryDir folder;
  const QString path = folder.filePath(u"ions.txt"_qs);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[M+K]+ 0.2\n");
  file.close();
  const auto list = LoadIonList(path, Polarity::kPositive);
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(Notations(*list), std::vector<std::string>{"[M+K]+"});
  const auto missing = LoadIonList(folder.filePath(u"none.txt"_qs), Polarity::kPositive);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.failure().kind, FailureKind::kInputOutput);
  EXPECT_TRUE(missing.message().contains(u"none.txt"));
}

struct FaultCase {
  const char* name;
  const char* text;
  const char* message;
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class UserListFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(UserListFaults, NameFileAndLine) {
  const auto list = ReadIonList(QString::fromUtf8(GetParam().text), u"ions.txt"_qs, Polarity::kPositive);
  ASSERT_FALSE(list.ok());
  EXPECT_EQ(list.message().toStdString(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, UserListFaults,
    testing::Values(
        FaultCase{"BadNotation", "[M+H]+\n# fine\n[M+Qq]+ 0.5\n",
                  "ions.txt:3: The ion \"[M+Qq]+\" cannot be read at character 4: \"Qq\" is not an element."},
        FaultCase{"PriorAboveOne", "[M+H]+ 2\n", "ions.txt:1: the prior \"2\" is not a number above 0 and at most 1"},
        FaultCase{"PriorNotANumber", "[M+H]+ often\n",
                  "ions.txt:1: the prior \"often\" is not a number above 0 and at most 1"},
        FaultCase{"WrongMode", "[M+H]+\n[M-H]-\n", "ions.txt:2: \"[M-H]-\" is a negative ion in a list of positive mode"},
        FaultCase{"TooManyFields", "[M+H]+ 1 2\n", "ions.txt:1: an ion and its prior, then nothing"},
        FaultCase{"IncludeWhat", "include mine\n", "ions.txt:1: \"include\" takes one word, \"default\""},
        FaultCase{"CarrierWithoutSign", "carrier Na\n", "ions.txt:1: the carrier \"Na\" must start with \"+\" or \"-\""},
        FaultCase{"UnknownCarrierCharge", "carrier +Ca\n",
                  "ions.txt:1: the carrier \"+Ca\" needs its charge (\"carrier +Ca +\")"},
        FaultCase{"BadRange", "carrier +H\ngain ACN 2-1\n", "ions.txt:2: \"2-1\" is not a count range such as 0-2"},
        FaultCase{"NeutralsWithoutCarrier", "gain ACN 0-1\n",
                  "ions.txt: neutral gains and losses are generated with carriers; add a \"carrier\" line"},
        FaultCase{"NothingWithinLimits", "# nothing\n", "ions.txt: no ion within the limits (charge 3, molecules 3)"},
        FaultCase{"TooManyGenerated", "carrier +H\ncarrier +Na\ncarrier +K\ngain ACN 0-40\ngain MeOH 0-40\nlimit 80\n",
                  "ions.txt: the generated list would hold more than 1000 ions; give fewer carriers, smaller counts "
                  "or lower limits"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GeneratedList, CarriersUpToTheChargeLimit) {
  // H and Na, up to two charges: H, Na, 2H, H+Na, 2Na, worked by hand.
  IonGeneration generation;
  generation.carriers = {{*chemistry::ParseFormula(u"H"), 1}, {*chemistry::ParseFormula(u"Na"), 1}};
  generation.limits = {2, 1};
  EXPECT_EQ(Notations(*GenerateIonList(generation, Polarity::kPositive)),
            (std::vector<std::string>{"[M+H]+", "[M+Na]+", "[M+2H]2+", "[M+H+Na]2+", "[M+2Na]2+"}));
}

TEST(GeneratedList, EqualChangesComeOnce) {
  // +H with ammonia is +NH4: three ions, not four.
  const auto list = ReadIonList(u"carrier +H\ncarrier +NH4\ngain NH3 0-1\n", u"gen.txt"_qs, Polarity::kPositive,
                                IonLimits{1, 1});
  ASSERT_TRUE(list.ok()) << list.message().toStdString();
  EXPECT_EQ(Notations(*list), (std::vector<std::string>{"[M+H]+", "[M+NH4]+", "[M+NH3+NH4]+"}));
  // A generated ion that the shipped list holds keeps its shipped prior.
  EXPECT_DOUBLE_EQ(Find(*list, "[M+NH4]+")->prior, Find(DefaultIonList(Polarity::kPositive), "[M+NH4]+")->prior);
  EXPECT_DOUBLE_EQ(Find(*list, "[M+NH3+NH4]+")->prior, 0.025);
}

TEST(GeneratedList, NegativeModeLossesAndSalts) {
  const auto list = ReadIonList(u"carrier -H\ncarrier +Na\nloss H2O 0-1\nlimit 1\n", u"gen.txt"_qs,
                                Polarity::kNegative, IonLimits{1, 2});
  ASSERT_TRUE(list.ok()) << list.message().toStdString();
  EXPECT_EQ(Notations(*list),
            (std::vector<std::string>{"[M-H2O-H]-", "[M-H]-", "[M+Na-H2O-2H]-", "[M+Na-2H]-", "[2M-H2O-H]-",
                                      "[2M-H]-", "[2M+Na-H2O-2H]-", "[2M+Na-2H]-"}));
}

TEST(GeneratedList, NeutralTotalLimit) {
  // ACN 0-2 and MeOH 0-2 with at most two units: 6 neutral combinations.
  const auto list = ReadIonList(u"carrier +H\ngain ACN 0-2\ngain MeOH 0-2\nlimit 2\n", u"gen.txt"_qs,
                                Polarity::kPositive, IonLimits{1, 1});
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(list->size(), 6u);
}

TEST(GeneratedList, LargeClustersEachNamedOnce) {
  // Three carriers of one charge, 0-19 acetonitrile with 1-20 methanol and
  // at most 20 units in all: 3 x (20 + 19 + ... + 1) = 630 ions, each a
  // change of its own, so 630 notations that read back to their ions.
  const auto list = ReadIonList(u"carrier +H\ncarrier +Na\ncarrier +K\ngain ACN 0-40\ngain MeOH 1-40\nlimit 20\n",
                                u"gen.txt"_qs, Polarity::kPositive, IonLimits{1, 1});
  ASSERT_TRUE(list.ok()) << list.message().toStdString();
  EXPECT_EQ(list->size(), 630u);
  std::set<QString> notations;
  for (const IonEntry& entry : *list) {
    notations.insert(entry.notation);
    const auto again = chemistry::ParseIonSpecies(entry.notation);
    ASSERT_TRUE(again.ok()) << entry.notation.toStdString();
    EXPECT_EQ(*again, entry.species) << entry.notation.toStdString();
  }
  EXPECT_EQ(notations.size(), 630u);
  // The largest, 19 acetonitrile and a methanol on sodium, is one carrier
  // and the rest as a formula: of those, the first in text order.
  ASSERT_NE(Find(*list, "[M+19ACN+MeOH+Na]+"), nullptr);
  EXPECT_EQ(Find(*list, "[M+19ACN+MeOH+Na]+")->notation.toStdString(), "[M+C39H57N18NaO+NH4]+");
}

}  // namespace
}  // namespace velmora::explain
