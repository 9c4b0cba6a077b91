/*
 * Tests the compound library from text to answer: tables given as strings are parsed and then
 * queried by mass or formula, broken tables must give an exact message, and sample files check the
 * way through the spectrum readers. Query and fault cases are rows of data run by one
 * parameterized test each, so a new case needs only a new row. Names are compared as ordered
 * lists, which also checks that the closest compound comes first.
 */
#include "compound_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::compounds {
namespace {

chemistry::Tolerance Ppm(double value) { return {value, chemistry::Tolerance::Unit::kPpm}; }

// Converted to standard strings so that GoogleTest can print both lists readably when they differ.
std::vector<std::string> Names(const QStringList& names) {
  std::vector<std::string> out;
  for (const QString& name : names) out.push_back(name.toStdString());
  return out;
}

// Published monoisotopic masses: glucose and fructose C6H12O6 180.063388,
// theophylline C7H8N4O2 180.064326 (5.2 ppm above), caffeine C8H10N4O2
// 194.080376.
const char kTable[] =
    "name\tformula\tmass\tsource\n"
    "glucose\tC6H12O6\t\tpublic\n"
    "theophylline\tC7H8N4O2\t\tpublic\n"
    "# a comment, then a blank line\n"
    "\n"
    "caffeine\t\t194.080376\tpublic\n"
    "fructose\tC6H12O6\t\tpublic\n";

struct QueryCase {
  const char* name;
  const char* text;
  double mass;
  double ppm;
  std::vector<std::string> names;  // closest first
};

void PrintTo(const QueryCase& c, std::ostream* out) { *out << c.name; }

class LibraryQueries : public ::testing::TestWithParam<QueryCase> {};

TEST_P(LibraryQueries, FindTheCompoundsWithinTheTolerance) {
  const auto library = ReadCompoundTable(QString::fromUtf8(GetParam().text), QStringLiteral("library.tsv"));
  // Asserted first, because the library may be used only when reading succeeded; the message then
  // tells why it did not.
  ASSERT_TRUE(library.ok()) << library.message().toStdString();
  EXPECT_EQ(Names(library->NamesNear(GetParam().mass, Ppm(GetParam().ppm))), GetParam().names);
}

// For 180.0634, theophylline at 180.064326 is 0.000926 away, about 5.1 ppm, so 5 ppm leaves it out
// and 10 ppm takes it in last. Glucose and fructose are equally far and keep their order in the
// table. The quoted name holds commas that would otherwise split it into several fields.
const QueryCase kQueries[] = {
    {"FiveppmKeepsTheHexosesApartFromTheophylline", kTable, 180.0634, 5, {"glucose", "fructose"}},
    {"TenppmTakesTheophyllineToo", kTable, 180.0634, 10, {"glucose", "fructose", "theophylline"}},
    {"AMassColumn", kTable, 194.0804, 5, {"caffeine"}},
    {"NothingNear", kTable, 195.0877, 5, {}},
    {"CsvWithoutHeaderAndAQuotedName", "\"1,3,7-trimethylxanthine\",C8H10N4O2\nglucose,180.063388\n", 194.080376, 1,
     {"1,3,7-trimethylxanthine"}},
    {"CsvHeaderInOtherWords", "Name,Exact_Mass\nglucose,180.063388\n", 180.0634, 2, {"glucose"}},
    {"TsvWithoutHeader", "caffeine\tC8H10N4O2\n", 194.080376, 1, {"caffeine"}},
};
INSTANTIATE_TEST_SUITE_P(Tables, LibraryQueries, ::testing::ValuesIn(kQueries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompoundLibrary, NamesOfAFormulaLeaveOtherFormulasOfTheSameMassOut) {
  const auto library = ReadCompoundTable(
      u"glucose\tC6H12O6\nhexose of some mass\t180.0634\ntheophylline\tC7H8N4O2\n", QStringLiteral("library.tsv"));
  ASSERT_TRUE(library.ok()) << library.message().toStdString();
  // Theophylline is 5.2 ppm away and so within the 10 ppm, but its own formula differs. The hexose
  // has a mass only and stays, after glucose, whose distance is zero.
  EXPECT_EQ(Names(library->NamesOf(*chemistry::ParseFormula(u"C6H12O6"), Ppm(10))),
            (std::vector<std::string>{"glucose", "hexose of some mass"}));
}

struct FaultCase {
  const char* name;
  const char* text;
  // The whole message, compared exactly: source name, line number from 1, then the problem.
  const char* message;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class LibraryFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LibraryFaults, NameTheFileAndLine) {
  const auto library = ReadCompoundTable(QString::fromUtf8(GetParam().text), QStringLiteral("library.tsv"));
  ASSERT_FALSE(library.ok());
  EXPECT_EQ(library.message().toStdString(), GetParam().message);
}

const FaultCase kFaults[] = {
    {"NeitherFormulaNorMass", "glucose\tC6H12O6\nwater\tsoup\n",
     "library.tsv:2: \"soup\" is neither a formula nor a mass above 0"},
    {"NoValue", "glucose\n", "library.tsv:1: glucose has neither a formula nor a mass"},
    {"NegativeMass", "name,mass\nx,-3\n", "library.tsv:2: \"-3\" is no mass above 0"},
    {"NoName", "name\tformula\n\tC6H12O6\n", "library.tsv:2: no name"},
    {"HeaderWithoutValues", "name\tsource\n", "library.tsv:1: the header names no formula or mass column"},
    {"BadFormulaUnderHeader", "name\tformula\nx\tC6H-1\n", "library.tsv:2: \"C6H-1\" is no formula of a molecule"},
};
INSTANTIATE_TEST_SUITE_P(Tables, LibraryFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpectralLibraries, GiveTheirNamesAndFormulas) {
  // library.msp: caffeine with its formula, ibuprofen with neither formula nor mass.
  const auto msp = LoadCompoundLibrary(QStringLiteral(VELMORA_SPECTRA_TESTDATA "/library.msp"));
  ASSERT_TRUE(msp.ok()) << msp.message().toStdString();
  EXPECT_EQ(msp->size(), 1u);
  // An entry without formula and mass does not fail the file; it is missing from the size and
  // appears in this count.
  EXPECT_EQ(msp->passedOver(), 1u);
  EXPECT_EQ(Names(msp->NamesNear(194.080376, Ppm(1))), std::vector<std::string>{"caffeine"});
  // A MassBank record: its first CH$NAME and CH$FORMULA.
  const auto record = LoadCompoundLibrary(QStringLiteral(VELMORA_SPECTRA_TESTDATA "/caffeine_massbank.txt"));
  ASSERT_TRUE(record.ok()) << record.message().toStdString();
  EXPECT_EQ(Names(record->NamesNear(194.080376, Ppm(1))), std::vector<std::string>{"Caffeine"});
}

// The path must reach the message unshortened, so that a user can see which file was not found.
TEST(SpectralLibraries, AMissingFileIsNamed) {
  const auto missing = LoadCompoundLibrary(QStringLiteral("/nonexistent/library.tsv"));
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.message().contains(u"/nonexistent/library.tsv")) << missing.message().toStdString();
}

}  // namespace
}  // namespace velmora::compounds
