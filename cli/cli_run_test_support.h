#pragma once

// Runs the real velmora-cli executable for the tests.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

namespace velmora::cli::testing {

struct CliRun {
  int exitStatus = -1;
  QByteArray standardOutput;
  QByteArray standardError;
};

// Starts velmora-cli with the arguments (no shell), feeds it the input and
// waits for it to end, in the working folder when one is given. A program
// that does not end normally gives -1.
CliRun RunCli(const QStringList& arguments, const QByteArray& standardInput = {}, const QString& workingFolder = {});

// Starts the process as set up, feeds it the input and waits for it to end;
// what names it says what did not start.
CliRun RunProcess(QProcess& process, const char* what, const QByteArray& standardInput = {});

// The lines as the program prints them: each followed by LF, as UTF-8.
QByteArray PrintedLines(const QStringList& lines);

// The lines of an error as the program prints them, each after
// "velmora-cli: <subcommand>: ".
QByteArray ErrorLines(const QString& subcommand, const QStringList& lines);

// The folder of fixtures beside the tests.
QString TestDataPath(const QString& fileName);

// The bytes that a run must give, kept in testdata/expected/<suite>/<file>;
// a missing fixture fails the test rather than reading as empty.
QByteArray ExpectedBytes(const QString& suite, const QString& fileName);

// The whole file, or an empty array when it cannot be read.
QByteArray FileBytes(const QString& path);
void WriteFileBytes(const QString& path, const QByteArray& bytes);

// Runs a refused command twice, once with --result naming an existing file and
// once naming an absent one (argumentsFor gives the arguments for a result
// path): each run exits 2 with the message alone on standard error and
// nothing on standard output (the first argument is the subcommand that the
// message names); the existing file keeps its bytes and the
// absent one is not created.
void ExpectRefusalLeavesResultFile(const std::function<QStringList(const QString& resultPath)>& argumentsFor,
                                   const QString& message);

}  // namespace velmora::cli::testing
