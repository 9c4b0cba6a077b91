#include "command_line.h"
#include "message_texts.h"
#include "program_folder.h"
#include "standard_streams.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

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
  return velmora::cli::RunCommandLine(static_cast<int>(pointers.size()), pointers.data(), stdout, stderr);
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
