/*
 * Runs the whole computation for a run: settings texts become a request, and the request becomes
 * features, groups, formulas and table rows held in one answer. Each step works on the result of
 * the one before, so their order is fixed. The export functions build their text from the finished
 * answer and compute nothing anew about the run. Failures are reworded on the way so that they
 * name the window's field or the library.
 */
#include "run_answer.h"

#include "feature_report.h"
#include "feature_settings.h"
#include "compound_library.h"
#include "group_compounds.h"
#include "group_formulas.h"
#include "group_report.h"

namespace velmora::runview {
namespace {

// The reader names the command line's option; the window names its box.
Failure InBox(Failure failure) {
  // Each prefix includes the colon and blank, so only a message that begins with the option is
  // changed: "--mode: x" becomes "Ion mode: x". Other messages pass through as they are.
  static const std::pair<const char*, const char*> kBoxes[] = {
      {"--tolerance: ", "Tolerance: "}, {"--min-intensity: ", "Min intensity: "}, {"--mode: ", "Ion mode: "}};
  for (const auto& [option, box] : kBoxes)
    if (failure.message.startsWith(QLatin1String(option))) {
      failure.message = QLatin1String(box) + failure.message.mid(static_cast<qsizetype>(qstrlen(option)));
      break;
    }
  return failure;
}

// Work without a stop flag counts as not stopped.
bool Stopped(const features::FeatureWork& work) { return work.stop && work.stop->load(); }

// The pointer to the compounds leads into answer, so the report must not outlive it; it is null
// when no library was used.
groups::GroupReport ReportOf(const RunAnswer& answer) {
  return groups::GroupReport{answer.run.features, answer.grouping, answer.ions, answer.formulas,
                             answer.compounds ? &*answer.compounds : nullptr};
}

}  // namespace

// The mode goes through ModeWord before the reader sees it; the tolerance and the intensity are
// handed over as typed, and a failure to read them comes back under the box's name.
Expected<RunRequest> ReadRunRequest(const RunSettingsTexts& texts) {
  features::FeatureSettingsText text;
  text.mode = ModeWord(texts.mode);
  text.tolerance = texts.tolerance;
  text.minIntensity = texts.minIntensity;
  auto settings = features::ReadFeatureSettings(text);
  if (!settings) return InBox(settings.failure());
  RunRequest request;
  request.features = *settings;
  request.groups.settings.coelution.minCorrelation = texts.correlation;
  request.libraryFile = texts.libraryFile;
  return request;
}

Expected<RunAnswer> ComputeRunAnswer(const QString& path, const RunRequest& request, const features::FeatureWork& work) {
  // The library first: one that cannot be read is said before the run's
  // features are looked for.
  std::optional<compounds::CompoundLibrary> library;
  if (!request.libraryFile.isEmpty()) {
    auto read = compounds::LoadCompoundLibrary(request.libraryFile);
    // The kind of the failure is kept, so a caller can still tell the causes apart under the added
    // prefix.
    if (!read) return Failure{QStringLiteral("Library: ") + read.message(), read.failure().kind};
    library = std::move(read).value();
  }
  auto run = features::FindFeatures(path, request.features, work);
  if (!run) return run.failure();
  // The flag is looked at after each long step, since a step that was told to stop may have
  // returned early; its result must not reach the tables as a full answer.
  if (Stopped(work)) return Failure{QStringLiteral("%1: the feature finding was stopped").arg(path), FailureKind::kRefused};
  RunAnswer answer;
  answer.run = std::move(run).value();
  // The ion list depends on the polarity, which is known only once the run has been read.
  answer.ions = explain::DefaultIonList(answer.run.polarity);
  answer.grouping = groups::GroupIons(answer.run.features, answer.ions, request.groups.settings);
  // Labels are written into the features themselves, so this has to come after the grouping and
  // before the feature rows are made.
  groups::LabelFeatures(answer.run.features, answer.grouping, answer.ions);
  if (Stopped(work)) return Failure{QStringLiteral("%1: the feature finding was stopped").arg(path), FailureKind::kRefused};
  answer.formulas =
      groups::DefaultGroupFormulas(answer.grouping, answer.run.features, answer.ions, request.groups, work.stop);
  if (Stopped(work)) return Failure{QStringLiteral("%1: the feature finding was stopped").arg(path), FailureKind::kRefused};
  // Without a library compounds stays unset, which differs from a library in which nothing was
  // found.
  if (library) answer.compounds = groups::GroupCompounds(*library, answer.grouping, request.groups.settings.tolerance);

  answer.featureHeader = features::FeatureHeader(spectra::TableFormat::kTsv);
  answer.featureRows.reserve(static_cast<qsizetype>(answer.run.features.size()));
  for (const features::Feature& feature : answer.run.features)
    answer.featureRows << features::FeatureRow(feature, spectra::TableFormat::kTsv);
  // The header is told of the compounds by the same optional that ReportOf passes to the rows,
  // which keeps header and rows in step.
  answer.groupHeader = groups::GroupsHeader(groups::ReportFormat::kTsv, answer.compounds.has_value());
  answer.groupRows = groups::GroupRows(ReportOf(answer), groups::ReportFormat::kTsv);
  return answer;
}

// Formats the features again as CSV rather than converting the stored TSV rows. Every line ends in
// a newline, the last one too, and an answer without features gives the header alone.
QString FeaturesCsv(const RunAnswer& answer) {
  QString text = features::FeatureHeader(spectra::TableFormat::kCsv) + u'\n';
  for (const features::Feature& feature : answer.run.features)
    text += features::FeatureRow(feature, spectra::TableFormat::kCsv) + u'\n';
  return text;
}

QString GroupsCsv(const RunAnswer& answer) { return groups::GroupsText(ReportOf(answer), groups::ReportFormat::kCsv); }

QString EdgesCsv(const RunAnswer& answer) { return groups::EdgesText(ReportOf(answer)); }

QString GroupsMgf(const RunAnswer& answer) { return groups::GroupMgf(ReportOf(answer)); }

}  // namespace velmora::runview
