#include "command_line.h"
#include "message_texts.h"
#include "program_folder.h"
#include "standard_streams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using ModuleRun = int (*)(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

// The spectrum subcommands live in a module of their own, so that the
// calculators of whole masses start without loading the spectrum libraries
// (a few milliseconds instead of tens). It stands where the installation
// puts it as seen from this executable (the build tree has the same
// layout), else where the package installs it.
ModuleRun LoadSpectrumModule(std::string& problem) {
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(VELMORA_CLI_MODULE_FROM_BIN));
  for (const QString& path : {QDir::cleanPath(beside), QStringLiteral(VELMORA_CLI_MODULE_INSTALLED)}) {
    if (!QFile::exists(path)) continue;
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      problem = dlerror();
      return nullptr;
    }
    if (auto* run = reinterpret_cast<ModuleRun>(dlsym(module, "velmora_cli_run"))) return run;
    problem = path.toStdString() + " has no entry velmora_cli_run";
    return nullptr;
  }
  problem = QDir::cleanPath(beside).toStdString() + " is missing";
  return nullptr;
}

int Run(int argc, char** argv) {
  // The arguments as given, before Qt looks at them.
  const std::vector<std::string> arguments(argv, argv + argc);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());

  // Needed for the program folder, which is the folder of this executable.
  QCoreApplication application(argc, argv);
  // The first start makes the user's data folder and its sample tables, as
  // the window program's does; asking for the version or the help is no start.
  const bool onlyAsks = argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "--help") == 0 ||
                                      std::strcmp(argv[1], "-h") == 0);
  if (!onlyAsks) (void)velmora::ProgramFolder();
  if (velmora::cli::IsTableCommandLine(std::vector<std::string>(arguments.begin() + std::min(argc, 1), arguments.end()))) {
    velmora::cli::CommandLine table = velmora::cli::MakeTableCommandLine();
    return velmora::cli::RunCommandLine(table, static_cast<int>(pointers.size()), pointers.data(), stdout, stderr);
  }
  std::string problem;
  const ModuleRun run = LoadSpectrumModule(problem);
  if (!run) {
    std::fprintf(stderr, "velmora-cli: the spectrum subcommands cannot be loaded: %s\n", problem.c_str());
    return 2;
  }
  return run(static_cast<int>(pointers.size()), pointers.data(), stdout, stderr);
}

}  // namespace

// Running out of memory is an answer like any other failure: a message and
// status 2, never an abort. The unwinding drops every unfinished result file,
// so the earlier ones stay.
int main(int argc, char** argv) {
  if (!velmora::KeepStandardDescriptorsTaken()) return 2;
  try {
    const int status = Run(argc, argv);
    // Closing is where the last buffered bytes go out, and where some file
    // systems report a write that failed.
    if (const velmora::Expected<void> closed = velmora::FinishStandardOutput(stdout, true); !closed && status != 2) {
      std::fputs("velmora-cli: ", stderr);
      std::fputs(closed.message().toLocal8Bit().constData(), stderr);
      std::fputs("\n", stderr);
      return 2;
    }
    return status;
  } catch (const std::bad_alloc&) {
    std::fputs("velmora-cli: ", stderr);
    std::fputs(velmora::kOutOfMemoryText, stderr);
    std::fputs("\n", stderr);
    return 2;
  }
}
