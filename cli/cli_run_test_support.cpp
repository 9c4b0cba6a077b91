#include "cli_run_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora::cli::testing {

CliRun RunCli(const QStringList& arguments, const QByteArray& standardInput, const QString& workingFolder) {
  QProcess process;
  process.setProgram(QStringLiteral(VELMORA_CLI_PATH));
  process.setArguments(arguments);
  if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
  return RunProcess(process, "velmora-cli", standardInput);
}

CliRun RunProcess(QProcess& process, const char* what, const QByteArray& standardInput) {
  process.start();
  if (!process.waitForStarted()) {
    ADD_FAILURE() << what << " did not start: " << process.errorString().toStdString();
    return {};
  }
  if (!standardInput.isEmpty()) process.write(standardInput);
  process.closeWriteChannel();
  process.waitForFinished(-1);
  CliRun run;
  run.standardOutput = process.readAllStandardOutput();
  run.standardError = process.readAllStandardError();
  run.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return run;
}

QByteArray PrintedLines(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) bytes += line.toUtf8() + '\n';
  return bytes;
}

QByteArray ErrorLines(const QString& subcommand, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) bytes += ("velmora-cli: " + subcommand + ": " + line).toUtf8() + '\n';
  return bytes;
}

QString TestDataPath(const QString& fileName) {
  return QDir(QStringLiteral(VELMORA_CLI_TESTDATA)).filePath(fileName);
}

QByteArray ExpectedBytes(const QString& suite, const QString& fileName) {
  const QString path = TestDataPath(QStringLiteral("expected/%1/%2").arg(suite, fileName));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "no fixture " << path.toStdString();
    return {};
  }
  return file.readAll();
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

void ExpectRefusalLeavesResultFile(const std::function<QStringList(const QString& resultPath)>& argumentsFor,
                                   const QString& message) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString existing = dir.filePath("1.txt");
  const QByteArray earlier("1M\t1Na\t0H\r\n");
  WriteFileBytes(existing, earlier);
  const QString absent = dir.filePath("absent.txt");
  for (const QString& path : {existing, absent}) {
    const QStringList arguments = argumentsFor(path);
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(run.standardOutput.isEmpty()) << run.standardOutput.toStdString();
    EXPECT_EQ(run.standardError, ErrorLines(arguments.first(), {message}));
  }
  EXPECT_EQ(FileBytes(existing), earlier);
  EXPECT_FALSE(QFile::exists(absent));
}

}  // namespace velmora::cli::testing
