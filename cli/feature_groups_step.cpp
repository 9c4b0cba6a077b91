/*
 * Groups the ions of a run's features in three calls that share one FeatureGroupOptions.
 * AddFeatureGroupOptions binds it to the parser, and after the parse ReadFeatureGroupOptions turns
 * it into a GroupRequest or refuses options that cannot work together. GroupFeatures then takes
 * the request and the run's features, labels these in place and writes the files asked for. The
 * ion list is opened only in that last call, while the compound library is loaded with the
 * request.
 */
#include "feature_groups_step.h"

#include "command_options.h"
#include "group_compounds.h"
#include "group_formulas.h"
#include "group_report.h"
#include "ion_groups.h"

namespace velmora::cli {
namespace {

// Both places are filled in one pass, so a "%1" inside the fault, from a file name for instance,
// stays as it is.
Failure OptionRefusal(const char* option, const QString& fault) {
  return Failure{QStringLiteral("%1: %2").arg(QLatin1String(option), fault), FailureKind::kRefused};
}

}  // namespace

// The parser keeps references to the fields of options, which must outlive the parse.
void AddFeatureGroupOptions(CLI::App* command, FeatureGroupOptions& options) {
  // The help quotes these default settings, so a changed default shows there without an edit.
  const groups::GroupSettings defaults;
  command->add_flag("--no-groups", options.noGroups, "Leave group, ion and neutral_mass empty: no ion grouping.");
  command->add_option("--ions", options.ions,
                      "The ions of the grouping from this list file (the explanation's format); by default the "
                      "shipped list of the mode.")
      ->type_name(kFileTypeName);
  command->add_option("--correlation", options.correlation,
                      QStringLiteral("The least correlation of two features' smoothed profiles for them to co-elute "
                                     "(default %1).")
                          .arg(defaults.coelution.minCorrelation)
                          .toStdString())
      ->type_name("X");
  command->add_option("--group-tolerance", options.tolerance,
                      QStringLiteral("How far a feature's m/z may lie from its ion's: %1 (the default), 2mDa.")
                          .arg(chemistry::ToleranceText(defaults.tolerance))
                          .toStdString())
      ->type_name("T");
  command->add_option("--formulas", options.formulas,
                      QStringLiteral("Formula candidates per group for --groups (default %1; 0 for none).")
                          .arg(groups::kDefaultGroupFormulas)
                          .toStdString())
      ->type_name("N");
  command->add_option("--groups", options.groupsPath,
                      "Write one row per group to this file: group, neutral_mass, rt, ions, features, score, formula.")
      ->type_name(kFileTypeName);
  command->add_option("--edges", options.edgesPath,
                      "Write the links inside the groups to this file as CSV for molecular networks: "
                      "ID1,ID2,EdgeType,Score,Annotation.")
      ->type_name(kFileTypeName);
  command->add_option("--library", options.library,
                      "Name the known compounds of each group's M from this library (TSV or CSV of a name and a "
                      "formula or mass, MSP or MassBank) within --group-tolerance: a compounds column in the "
                      "--groups file, names joined by \"; \".")
      ->type_name(kFileTypeName);
  command->add_option("--mgf", options.mgfPath,
                      "Write one MS1 spectrum per group to this MGF file: its features' m/z and apex heights.")
      ->type_name(kFileTypeName);
}

Expected<groups::GroupRequest> ReadFeatureGroupOptions(const FeatureGroupOptions& options, bool runOnStandardInput) {
  // The order decides which option is named when several are at fault: --groups, then --edges,
  // then --mgf.
  const std::pair<const char*, const std::optional<std::string>*> files[] = {
      {"--groups", &options.groupsPath}, {"--edges", &options.edgesPath}, {"--mgf", &options.mgfPath}};
  for (const auto& [option, path] : files) {
    if (!*path) continue;
    // Comes before the test for "-", so "--no-groups --edges -" is told about --no-groups.
    if (options.noGroups) return OptionRefusal(option, QStringLiteral("--no-groups finds no groups to write"));
    // Standard output holds the features.
    if (NamesStandardInput(**path)) return OptionRefusal(option, QStringLiteral("give a file; standard output holds the features"));
  }
  // Standard input is read once: it holds the run, the ion list or the library.
  const bool ionsFromInput = !options.noGroups && NamesStandardInput(options.ions);
  const bool libraryFromInput = options.library && NamesStandardInput(*options.library);
  const QString runThere = QStringLiteral("standard input holds the run; give a file");
  // These three tests cover each pair of the run, the list and the library. If all three name
  // standard input, --ions is the one reported.
  if (runOnStandardInput && ionsFromInput) return OptionRefusal("--ions", runThere);
  if (runOnStandardInput && libraryFromInput) return OptionRefusal("--library", runThere);
  if (ionsFromInput && libraryFromInput)
    return OptionRefusal("--library", QStringLiteral("standard input holds the --ions list; give a file"));
  if (options.library && options.noGroups)
    return OptionRefusal("--library", QStringLiteral("--no-groups finds no groups to match"));
  if (options.library && !options.groupsPath)
    return OptionRefusal("--library", QStringLiteral("the compounds are named in the --groups file; give one"));
  groups::GroupSettingsText text;
  text.correlation = ArgumentText(options.correlation);
  text.tolerance = ArgumentText(options.tolerance);
  text.formulas = ArgumentText(options.formulas);
  auto request = groups::ReadGroupSettings(text);
  // The library is loaded last, once the cheaper checks have passed. A failed reading of the
  // settings goes back unchanged.
  if (!request || !options.library) return request;
  auto library = compounds::LoadCompoundLibrary(ArgumentPath(*options.library));
  // The failure's kind becomes a refusal whatever the loader gave; GroupFeatures, by contrast,
  // keeps the kind of an ion list's failure.
  if (!library) return OptionRefusal("--library", library.message());
  // Copies of the request share this one library, and const keeps them from changing it.
  request->library = std::make_shared<const compounds::CompoundLibrary>(std::move(*library));
  return request;
}

Expected<void> GroupFeatures(features::FeatureRun& run, spectra::Polarity mode, const FeatureGroupOptions& options,
                             const groups::GroupRequest& request, spectra::TableFormat format) {
  // Counts as success: the features stay unlabelled and no file is written.
  if (options.noGroups) return {};
  // A mode that was given wins over the run's polarity. If both are unknown, unknown is what
  // GroupIonList receives.
  const spectra::Polarity polarity = mode != spectra::Polarity::kUnknown ? mode : run.polarity;
  const auto ions = groups::GroupIonList(ArgumentPath(options.ions), polarity);
  if (!ions) return Failure{QStringLiteral("--ions: ") + ions.message(), ions.failure().kind};
  const groups::Grouping grouping = groups::GroupIons(run.features, *ions, request.settings);
  // Labels go in before the report is built from run.features, so the report is made from labelled
  // features.
  groups::LabelFeatures(run.features, grouping, *ions);

  std::vector<std::vector<formula::FormulaCandidate>> formulas;
  // Candidates are worked out only for the groups file; otherwise the report gets an empty list.
  if (options.groupsPath) formulas = groups::DefaultGroupFormulas(grouping, run.features, *ions, request);
  std::vector<QStringList> names;
  if (request.library) names = groups::GroupCompounds(*request.library, grouping, request.settings.tolerance);
  // A null pointer means that no library was given, which differs from a library that matched
  // nothing. The report points at names, so names must outlive it.
  const groups::GroupReport report{run.features, grouping, *ions, formulas, request.library ? &names : nullptr};
  // The files are written in turn and the first failure ends the step, so files already written
  // stay and the features keep their labels. Only the groups text is passed the format.
  if (options.groupsPath) {
    if (auto written = groups::WriteReportFile(ArgumentFileName(*options.groupsPath), groups::GroupsText(report, format));
        !written)
      return written;
  }
  if (options.edgesPath) {
    if (auto written = groups::WriteReportFile(ArgumentFileName(*options.edgesPath), groups::EdgesText(report)); !written)
      return written;
  }
  if (options.mgfPath) {
    if (auto written = groups::WriteReportFile(ArgumentFileName(*options.mgfPath), groups::GroupMgf(report)); !written)
      return written;
  }
  return {};
}

}  // namespace velmora::cli
