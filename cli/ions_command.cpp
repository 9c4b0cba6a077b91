// velmora-cli ions: the forward table, every ion of the list with its m/z
// for a neutral mass: where to look for a molecule in a spectrum.

#include "explain_options.h"
#include "explanation_report.h"
#include "subcommands.h"

#include <memory>

namespace velmora::cli {
namespace {

struct IonsOptions {
  IonListOptions list;
  std::string mass;
  std::string format = "tsv";
};

CommandOutcome RunIons(const IonsOptions& options) {
  const auto mass = PositiveNumberOption(options.mass);
  if (!mass) return Refusal(QStringLiteral("--mass: \"%1\" is not a positive number").arg(ArgumentText(options.mass)));
  explain::IonLimits limits;
  const auto ions = LoadIonListOption(options.list, limits);
  if (!ions) return Refusal(ions.message());
  const explain::ReportFormat format = options.format == "csv"    ? explain::ReportFormat::kCsv
                                       : options.format == "json" ? explain::ReportFormat::kJson
                                                                  : explain::ReportFormat::kTsv;
  CommandOutcome outcome;
  for (const QString& line : explain::IonTable(*ions, *mass, format)) outcome.AddOutputLine(line);
  return outcome;
}

}  // namespace

Subcommand AddIonsCommand(CLI::App& parent) {
  auto options = std::make_shared<IonsOptions>();
  CLI::App* command =
      parent.add_subcommand("ions", "The m/z of every ion of the list for a neutral mass: where to look for it.");
  command->add_option("--mass", options->mass, "The neutral monoisotopic mass M.")->required()->type_name("M");
  AddIonListOptions(*command, options->list);
  command->add_option("--format", options->format, "tsv (the default), csv or json.")
      ->check(OneOf({"tsv", "csv", "json"}))
      ->type_name("tsv|csv|json");
  command->footer(
      "Prints one line per ion of the list under the header ion, charge, mz, prior: the canonical notation, the "
      "signed charge, the m/z (n*M + change - z*electron)/|z| to 6 decimals and the prior of the list.\n\n"
      "Examples:\n"
      "  velmora-cli ions --mass 194.080376 --mode positive\n"
      "  velmora-cli ions --mass 180.063388 --mode negative --max-multimer 1 --format csv\n\n" +
      ExitStatusHelp());
  return {command, [options](const RunContext&) { return RunIons(*options); }};
}

}  // namespace velmora::cli
