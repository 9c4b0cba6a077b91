#include "jobs_option.h"

#include "ordered_work.h"

namespace velmora::cli {

void AddJobsOption(CLI::App& command, std::string& jobs, bool defaultCores) {
  AddJobsOptionWithDefault(command, jobs, defaultCores ? "the machine's cores." : "1.");
}

void AddJobsOptionWithDefault(CLI::App& command, std::string& jobs, const std::string& defaultText) {
  command
      .add_option("--jobs", jobs,
                  "How many threads share the work, from 1 to 1024; the output is the same for every number. "
                  "Default: " +
                      defaultText)
      ->type_name("N");
}

Expected<int> JobsOption(const std::string& jobs, bool defaultCores) {
  return JobsOrDefault(jobs, defaultCores ? MachineCores() : 1);
}

Expected<int> JobsOrDefault(const std::string& jobs, int defaultJobs) {
  if (jobs.empty()) return defaultJobs;
  const auto count = WholeNumberOption(jobs, 1, kMostJobs);
  if (!count)
    return OptionFailure("--jobs", QStringLiteral("\"%1\" is not a whole number from 1 to %2")
                                       .arg(ArgumentText(jobs))
                                       .arg(kMostJobs));
  return *count;
}

}  // namespace velmora::cli
