// The program answers --version and --help without a display: they come
// before the window system is reached, so a package check or a terminal
// over ssh gets them.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

struct NoDisplayRun {
  int exitStatus = -1;
  QByteArray standardOutput;
  QByteArray standardError;
};

NoDisplayRun RunWithoutDisplay(const QStringList& arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // A window system that is not there: reaching it would end the program.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(VELMORA_PROGRAM_PATH), arguments);
  if (!process.waitForStarted()) return {};
  process.closeWriteChannel();
  process.waitForFinished(-1);
  NoDisplayRun run;
  run.standardOutput = process.readAllStandardOutput();
  run.standardError = process.readAllStandardError();
  run.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return run;
}

TEST(ProgramVersionTest, PrintsTheProjectVersionWithoutADisplay) {
  const NoDisplayRun run = RunWithoutDisplay({QStringLiteral("--version")});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, QByteArray("velmora " VELMORA_PROJECT_VERSION "\n"));
}

TEST(ProgramVersionTest, HelpNamesTheOptionsWithoutADisplay) {
  const NoDisplayRun run = RunWithoutDisplay({QStringLiteral("--help")});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_TRUE(run.standardOutput.startsWith("Usage: velmora ")) << run.standardOutput.toStdString();
  EXPECT_TRUE(run.standardOutput.contains("--version")) << run.standardOutput.toStdString();
}

TEST(ProgramVersionTest, WithoutTheOptionsTheWindowSystemIsNeeded) {
  // The checks above mean something only if the program does need the
  // display otherwise; without one it says so in one line, with status 2.
  const NoDisplayRun run = RunWithoutDisplay({});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.standardError.count('\n'), 1) << run.standardError.toStdString();
  EXPECT_TRUE(run.standardError.startsWith("velmora: no display")) << run.standardError.toStdString();
  EXPECT_TRUE(run.standardOutput.isEmpty());
}

// The options that the manual page describes are those the help names.
TEST(ProgramManualTest, DescribesTheOptionsOfTheHelp) {
  const NoDisplayRun run = RunWithoutDisplay({QStringLiteral("--help")});
  ASSERT_EQ(run.exitStatus, 0);
  QSet<QString> helpOptions;
  const QRegularExpression helpOption(QStringLiteral("^  (-[-\\w]+)(?:, (-[-\\w]+))?"),
                                      QRegularExpression::MultilineOption);
  for (auto match = helpOption.globalMatch(QString::fromUtf8(run.standardOutput)); match.hasNext();) {
    const auto found = match.next();
    for (int group = 1; group <= 2; ++group) {
      if (!found.captured(group).isEmpty()) helpOptions.insert(found.captured(group));
    }
  }
  ASSERT_FALSE(helpOptions.isEmpty());

  QFile page(QStringLiteral(VELMORA_MAN_PAGE));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(page.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
  const qsizetype options = text.indexOf(QStringLiteral("\n.SH OPTIONS\n"));
  ASSERT_GE(options, 0);
  const QString section = text.mid(options + 1).section(QStringLiteral("\n.SH "), 0, 0);
  QSet<QString> pageOptions;
  const QRegularExpression pageOption(QStringLiteral("\\\\fB(-[-\\w]+)\\\\fR"));
  for (auto match = pageOption.globalMatch(section); match.hasNext();) pageOptions.insert(match.next().captured(1));
  EXPECT_EQ(pageOptions, helpOptions);
}

}  // namespace
