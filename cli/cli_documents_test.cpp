// The manual page and the bash completion that the build writes name every
// subcommand and option of the parser, so they cannot fall behind it.

#include "cli_documents.h"
#include "cli_run_test_support.h"
#include "command_line.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::cli::testing {
namespace {

QString ReadText(const char* path) {
  QFile file(QString::fromUtf8(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QSet<QString> ParserOptionNames(const CLI::App& command) {
  QSet<QString> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_snames()) names.insert(QString::fromStdString("-" + name));
    for (const std::string& name : option->get_lnames()) names.insert(QString::fromStdString("--" + name));
  }
  return names;
}

// The option names of the .TP entries of a part of the page.
QSet<QString> PageOptionNames(const QString& part) {
  QSet<QString> names;
  const QRegularExpression entry(QStringLiteral("^\\.TP\\n(.*)$"), QRegularExpression::MultilineOption);
  const QRegularExpression name(QStringLiteral("\\\\fB(-[-\\w]+)\\\\fR"));
  for (auto entries = entry.globalMatch(part); entries.hasNext();) {
    const QString line = entries.next().captured(1);
    for (auto names_ = name.globalMatch(line); names_.hasNext();) names.insert(names_.next().captured(1));
  }
  return names;
}

// The text of the page between ".SS "name"" (or ".SH NAME") and the next
// heading of either kind, with troff's minus signs as hyphens.
QString PagePart(const QString& page, const QString& heading) {
  const QString text = QString(page).replace(QStringLiteral("\\-"), QStringLiteral("-"));
  const qsizetype start = text.indexOf(QLatin1Char('\n') + heading + QLatin1Char('\n'));
  if (start < 0) return {};
  const qsizetype bodyStart = start + heading.size() + 2;
  static const QRegularExpression nextHeading(QStringLiteral("\\n\\.S[HS] "));
  const qsizetype end = text.indexOf(nextHeading, bodyStart);
  return text.mid(bodyStart, end < 0 ? -1 : end - bodyStart);
}

TEST(ManPageTest, IsTheOneTheParserGives) {
  const CommandLine commandLine = MakeCommandLine();
  EXPECT_EQ(ReadText(VELMORA_CLI_MAN_PAGE).toStdString(),
            ManPage(*commandLine.app, VELMORA_PROJECT_VERSION, VELMORA_RELEASE_DATE));
}

TEST(ManPageTest, ListsEveryOptionOfEverySubcommand) {
  const QString page = ReadText(VELMORA_CLI_MAN_PAGE);
  ASSERT_FALSE(page.isEmpty());
  const CommandLine commandLine = MakeCommandLine();
  EXPECT_EQ(PageOptionNames(PagePart(page, QStringLiteral(".SH OPTIONS"))), ParserOptionNames(*commandLine.app));
  for (const CLI::App* command : commandLine.app->get_subcommands([](const CLI::App*) { return true; })) {
    const QString name = QString::fromStdString(command->get_name());
    const QString part = PagePart(page, QStringLiteral(".SS \"%1\"").arg(name));
    ASSERT_FALSE(part.isEmpty()) << "no section for " << name.toStdString();
    EXPECT_EQ(PageOptionNames(part), ParserOptionNames(*command)) << name.toStdString();
    const QRegularExpression example(QStringLiteral("\\nExamples?:\\n\\.PP\\n\\.RS\\n\\.nf\\nvelmora-cli %1 ").arg(name));
    EXPECT_TRUE(part.contains(example)) << name.toStdString();
  }
}

TEST(ManPageTest, FormatsWithoutWarnings) {
  const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
  if (groff.isEmpty()) GTEST_SKIP() << "groff is not installed";
  QProcess process;
  process.start(groff, {"-k", "-man", "-Tutf8", "-ww", "-z", QStringLiteral(VELMORA_CLI_MAN_PAGE)});
  ASSERT_TRUE(process.waitForFinished(-1));
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_EQ(process.readAllStandardError().toStdString(), "");
}

// What bash offers at the end of the words, from the installed script.
QStringList Completions(const QStringList& words, const QString& folder = {}) {
  QProcess process;
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.start(QStringLiteral("bash"),
                QStringList{"--norc", "--noprofile", "-c",
                            "script=$1; shift; source \"$script\"; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
                            "_velmora_cli; printf '%s\\n' \"${COMPREPLY[@]}\"",
                            "bash", QStringLiteral(VELMORA_CLI_BASH_COMPLETION)} +
                    words);
  if (!process.waitForFinished(-1) || process.exitCode() != 0) {
    ADD_FAILURE() << process.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

struct CompletionCase {
  const char* name;
  QStringList words;  // the last one is being completed
  QStringList offered;
};

void PrintTo(const CompletionCase& row, std::ostream* out) { *out << row.name; }

class BashCompletionTest : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(BashCompletionTest, OffersWhatFits) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  WriteFileBytes(folder.filePath("spectrum.txt"), "x");
  QStringList offered = Completions(GetParam().words, folder.path());
  offered.sort();
  EXPECT_EQ(offered, GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BashCompletionTest,
    ::testing::Values(
        CompletionCase{"Subcommand", {"velmora-cli", "se"}, {"search"}},
        CompletionCase{"ProgramOption", {"velmora-cli", "--v"}, {"--version"}},
        CompletionCase{"OptionsOfTheSubcommand", {"velmora-cli", "search", "--ma"}, {"--masses", "--masses-file", "--max-m", "--max-results", "--max-type"}},
        CompletionCase{"ModeWords", {"velmora-cli", "search", "--mode", ""}, {"negative", "positive"}},
        CompletionCase{"FileOfAnOption", {"velmora-cli", "search", "--table", "sp"}, {"spectrum.txt"}},
        CompletionCase{"SpectrumFile", {"velmora-cli", "annotate", "--mode", "positive", "sp"}, {"spectrum.txt"}},
        CompletionCase{"NothingForAText", {"velmora-cli", "search", "--parent", ""}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BashCompletionEveryOptionTest, OffersEveryOptionOfEverySubcommand) {
  const CommandLine commandLine = MakeCommandLine();
  for (const CLI::App* command : commandLine.app->get_subcommands([](const CLI::App*) { return true; })) {
    const QString name = QString::fromStdString(command->get_name());
    QSet<QString> expected;
    for (const QString& option : ParserOptionNames(*command)) expected.insert(option);
    const QStringList offered = Completions({"velmora-cli", name, "-"});
    EXPECT_EQ(QSet<QString>(offered.begin(), offered.end()), expected) << name.toStdString();
  }
}

TEST(ZshCompletionTest, IsTheOneTheParserGives) {
  const CommandLine commandLine = MakeCommandLine();
  EXPECT_EQ(ReadText(VELMORA_CLI_ZSH_COMPLETION).toStdString(), ZshCompletion(*commandLine.app));
}

// The options that each subcommand's _arguments call offers.
TEST(ZshCompletionTest, OffersEveryOptionOfEverySubcommand) {
  const QString script = ReadText(VELMORA_CLI_ZSH_COMPLETION);
  ASSERT_FALSE(script.isEmpty());
  const QRegularExpression optionItem(QStringLiteral("^ *'(?:\\([^)]*\\))?(-{1,2}[\\w-]+)[=+\\[]"),
                                      QRegularExpression::MultilineOption);
  const CommandLine commandLine = MakeCommandLine();
  for (const CLI::App* command : commandLine.app->get_subcommands([](const CLI::App*) { return true; })) {
    const QString name = QString::fromStdString(command->get_name());
    const qsizetype start = script.indexOf(QStringLiteral("\n    %1)\n").arg(name));
    ASSERT_GE(start, 0) << name.toStdString();
    const QString part = script.mid(start, script.indexOf(QStringLiteral(";;"), start) - start);
    QSet<QString> offered;
    for (auto match = optionItem.globalMatch(part); match.hasNext();) offered.insert(match.next().captured(1));
    EXPECT_EQ(offered, ParserOptionNames(*command)) << name.toStdString();
  }
}

TEST(ZshCompletionTest, IsValidZsh) {
  const QString zsh = QStandardPaths::findExecutable(QStringLiteral("zsh"));
  if (zsh.isEmpty()) GTEST_SKIP() << "zsh is not installed";
  QProcess process;
  process.start(zsh, {"-n", QStringLiteral(VELMORA_CLI_ZSH_COMPLETION)});
  ASSERT_TRUE(process.waitForFinished(-1));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace velmora::cli::testing
