#include "cli_run_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace velmora::cli::testing {

CliRun RunCli(const QStringList& arguments, const QByteArray& standardInput) {
  QProcess process;
  process.setProgram(QStringLiteral(VELMORA_CLI_PATH));
  process.setArguments(arguments);
  process.start();
  if (!process.waitForStarted()) {
    ADD_FAILURE() << "velmora-cli did not start: " << process.errorString().toStdString();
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

QString TestDataPath(const QString& fileName) {
  return QDir(QStringLiteral(VELMORA_CLI_TESTDATA)).filePath(fileName);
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

}  // namespace velmora::cli::testing
