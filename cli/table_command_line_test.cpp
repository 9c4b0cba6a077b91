// The table calculators run without the spectrum module exactly as with
// every subcommand: the same help, usage errors and answers.

#include "command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace velmora::cli::testing {
namespace {

// What one run leaves behind: its exit status and all that it wrote to either stream. The status
// is -1 until a run sets it.
struct Printed {
  int status = -1;
  std::string out;
  std::string err;
  bool operator==(const Printed&) const = default;
};

// Gives back all that was written to the file and closes it, so each file can be read only once
// and must not be used afterwards.
std::string Contents(std::FILE* file) {
  std::fflush(file);
  // Writing left the position at the end, where a read would find nothing.
  std::rewind(file);
  std::string text;
  char buffer[4096];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, got);
  std::fclose(file);
  return text;
}

// Runs the command line inside the test process, with temporary files in place of the standard
// streams. The program's name is put before the arguments, so {"--version"} runs with a count of
// 2. tableOnly picks the command line made of the table calculators alone; otherwise the general
// overload runs.
Printed RunInProcess(bool tableOnly, const std::vector<const char*>& arguments) {
  std::vector<const char*> argv{"velmora-cli"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Printed printed;
  if (tableOnly) {
    CommandLine table = MakeTableCommandLine();
    printed.status = RunCommandLine(table, static_cast<int>(argv.size()), argv.data(), out, err);
  } else {
    printed.status = RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
  }
  printed.out = Contents(out);
  printed.err = Contents(err);
  return printed;
}

// One command line and whether IsTableCommandLine should accept it. With table false only that
// decision is tested, and nothing is run.
struct TableCase {
  const char* name;
  std::vector<const char*> arguments;
  bool table = true;  // the executable runs it without the module
};
// Lets GoogleTest show a case by its name instead of its raw bytes.
void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

class TableCommandLineTest : public ::testing::TestWithParam<TableCase> {};

// Runs the same arguments both ways and compares status, output and errors separately, so that a
// failure shows which one differs. No expected text is written down: the full command line is the
// measure.
TEST_P(TableCommandLineTest, SaysWhatEverySubcommandSays) {
  // Without the program's name, which only RunInProcess adds.
  std::vector<std::string> arguments(GetParam().arguments.begin(), GetParam().arguments.end());
  ASSERT_EQ(IsTableCommandLine(arguments), GetParam().table);
  if (!GetParam().table) return;
  const Printed alone = RunInProcess(true, GetParam().arguments);
  const Printed all = RunInProcess(false, GetParam().arguments);
  EXPECT_EQ(alone.status, all.status);
  EXPECT_EQ(alone.out, all.out);
  EXPECT_EQ(alone.err, all.err);
  // Two silent runs would agree as well; this makes sure that there was something to compare.
  EXPECT_FALSE(alone.out.empty() && alone.err.empty());
}

// The order of the arguments matters: "fixed --help" is a table command line but "--help fixed" is
// not, and "--version" counts only when it stands alone. The usage errors are here because they
// too must read the same both ways. Case names become test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableCommandLineTest,
    ::testing::Values(TableCase{"version", {"--version"}},
                      TableCase{"fixed_help", {"fixed", "--help"}},
                      TableCase{"search_help", {"search", "--help"}},
                      TableCase{"combos_help", {"combos", "--help"}},
                      TableCase{"combos_run", {"combos", "--n", "4", "--k", "2"}},
                      TableCase{"search_run", {"search", "--mode", "positive", "--parent", "301", "--masses", "324",
                                               "--charge", "2"}},
                      TableCase{"unknown_option", {"fixed", "--limit", "3"}},
                      TableCase{"missing_value", {"combos", "--n"}},
                      TableCase{"help_first_asks_everything", {"--help", "fixed"}, false},
                      TableCase{"no_subcommand", {}, false},
                      TableCase{"spectrum_subcommand", {"explain", "--help"}, false},
                      TableCase{"version_with_more", {"--version", "search"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::cli::testing
