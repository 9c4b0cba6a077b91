#include "command_line.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // The arguments as given, before Qt looks at them.
  const std::vector<std::string> arguments(argv, argv + argc);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());

  // Needed for the program folder, which is the folder of this executable.
  QCoreApplication application(argc, argv);
  return velmora::cli::RunCommandLine(static_cast<int>(pointers.size()), pointers.data(), stdout, stderr);
}
