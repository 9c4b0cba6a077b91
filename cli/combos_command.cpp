// velmora-cli combos: the count and the listing of the combination window.

#include "combination_request.h"
#include "combinations.h"
#include "conversions.h"
#include "subcommands.h"

#include <memory>
#include <optional>

namespace velmora::cli {
namespace {

struct CombosOptions {
  std::string n;
  std::string k;
  std::optional<std::string> resultPath;
};

CommandOutcome RunCombos(const CombosOptions& options) {
  const auto request = ReadCombinationRequest(ArgumentText(options.n), ArgumentText(options.k), kNumberPool.size());
  if (!request) return Refusal(request.message());

  CommandOutcome outcome;
  outcome.AddOutputLine(PlainNumberText(request->count));
  if (options.resultPath) {
    outcome.resultFile = std::make_unique<ResultFileWriter>(ArgumentFileName(*options.resultPath));
    if (const Expected<void> opened = outcome.resultFile->Open(); !opened) return Refusal(opened.message());
  }
  const bool stopRequested = false;  // nothing stops a run of the command line
  ResultFileWriter* const file = outcome.resultFile.get();
  CombinationListing listing(
      kNumberPool, request->totalNumbers, request->pickCount, stopRequested,
      [&outcome, file](QStringView line) {
        if (file) file->Write(line);
        else outcome.AddOutputLine(line);
      },
      {});
  listing.ListCombinations(1, 1);
  return outcome;
}

}  // namespace

Subcommand AddCombosCommand(CLI::App& parent) {
  auto options = std::make_shared<CombosOptions>();
  QStringList pool;
  for (const std::int16_t number : kNumberPool) pool.append(PlainNumberText(number));
  CLI::App* command = parent.add_subcommand(
      "combos", "The combination window: counts the k-combinations of n and lists them from the number pool.");
  command->add_option("--n", options->n, "The 数字总数 box (n): how many numbers of the pool take part.")
      ->required()
      ->type_name("TEXT");
  command->add_option("--k", options->k, "The 取的个数 box (k): how many numbers each combination holds.")
      ->required()
      ->type_name("TEXT");
  command->add_option("--result", options->resultPath,
                      "Write the combinations to this file, replacing it whole only when the run succeeds; - writes "
                      "them to standard output, after the count, byte for byte as the file would hold them.")
      ->type_name(kFileTypeName);
  command->footer(
      "Prints the count first, as the window shows it, then every k-combination of the first n numbers of the "
      "pool " + pool.join(u' ').toStdString() + ", one per line, the values joined by TAB. With --result the combinations "
      "go to that file instead, byte for byte as the window writes 1.txt, and only the count is printed.\n\n"
      "Example:\n  velmora-cli combos --n 5 --k 2\n\n" +
      ExitStatusHelp());
  return {command, [options](const RunContext&) { return RunCombos(*options); }};
}

}  // namespace velmora::cli
