#pragma once

// --jobs N of the batch subcommands: how many threads share the work. The
// output is the same for every N; only the time changes.

#include "command_options.h"
#include "expected.h"

#include <string>

namespace velmora::cli {

// The most threads one run takes, whatever the machine.
inline constexpr int kMostJobs = 1024;

// Adds --jobs; defaultCores says whether no --jobs means the machine's
// cores (else one thread).
void AddJobsOption(CLI::App& command, std::string& jobs, bool defaultCores);
// The same with the default said in words, ending in a full stop, for a
// subcommand whose default is neither.
void AddJobsOptionWithDefault(CLI::App& command, std::string& jobs, const std::string& defaultText);

// The number of threads: the text of --jobs, or, when it is empty, the
// machine's cores or one.
Expected<int> JobsOption(const std::string& jobs, bool defaultCores);
// The same, with defaultJobs when it is empty.
Expected<int> JobsOrDefault(const std::string& jobs, int defaultJobs);

}  // namespace velmora::cli
