#include "jobs_option.h"

#include "explain_options.h"
#include "ordered_work.h"

namespace velmora::cli {

void AddJobsOption(CLI::App& command, std::string& jobs, bool defaultCores) {
  command
      .add_option("--jobs", jobs,
                  std::string("How many threads share the work, from 1 to 1024; the output is the same for every "
                              "number. Default: ") +
                      (defaultCores ? "the machine's cores." : "1."))
      ->type_name("N");
}

Expected<int> JobsOption(const std::string& jobs, bool defaultCores) {
  if (jobs.empty()) return defaultCores ? MachineCores() : 1;
  const auto count = WholeNumberOption(jobs, 1, kMostJobs);
  if (!count)
    return OptionFailure("--jobs", QStringLiteral("\"%1\" is not a whole number from 1 to %2")
                                       .arg(ArgumentText(jobs))
                                       .arg(kMostJobs));
  return *count;
}

}  // namespace velmora::cli
