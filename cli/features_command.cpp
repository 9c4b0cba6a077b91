// velmora-cli features: the LC-MS features of a run, one row per feature.

#include "feature_groups_step.h"
#include "feature_report.h"
#include "feature_settings.h"
#include "jobs_option.h"
#include "subcommands.h"

#include <QJsonDocument>

#include <memory>
#include <optional>

namespace velmora::cli {
namespace {

// The defaults are those of the settings' texts, stated there.
std::string DefaultText(QString features::FeatureSettingsText::*field) {
  // The text is read from a freshly built FeatureSettingsText through a member pointer, so a
  // default changed there reaches both the option's start value and the help text built from it.
  return (features::FeatureSettingsText{}.*field).toStdString();
}

// The option values as raw text, filled in by the parser; RunFeatures turns them into settings. An
// option that is not given keeps its initializer, so each initializer has to be a text that the
// later reading accepts.
struct FeaturesOptions {
  std::string file = kStandardInputArgument;
  std::string mode;
  std::string tolerance = DefaultText(&features::FeatureSettingsText::tolerance);
  // Empty while --rt is not given, and handed on as an empty text in that case.
  std::string rt;
  std::string minIntensity = DefaultText(&features::FeatureSettingsText::minIntensity);
  std::string minScans = DefaultText(&features::FeatureSettingsText::minScans);
  std::string minSnr = DefaultText(&features::FeatureSettingsText::minSnr);
  std::string format = "tsv";
  // Without a value the features go to standard output; only a given path makes RunFeatures create
  // a writer.
  std::optional<std::string> resultPath;
  std::string jobs;
  FeatureGroupOptions groups;
};

// Everything that can be refused from the arguments alone (settings, grouping, jobs) is checked
// before the run is read, which is the long part. The result file is opened last, after finding
// and grouping have succeeded, so a refusal by any of these steps leaves a file of that name
// untouched.
CommandOutcome RunFeatures(const FeaturesOptions& options) {
  features::FeatureSettingsText text;
  text.mode = ArgumentText(options.mode);
  text.tolerance = ArgumentText(options.tolerance);
  text.rt = ArgumentText(options.rt);
  text.minIntensity = ArgumentText(options.minIntensity);
  text.minScans = ArgumentText(options.minScans);
  text.minSnr = ArgumentText(options.minSnr);
  // All the texts are read in one call, and the message already begins with the option at fault,
  // as in "--min-scans: "0" is not a whole number from 1 to 100000"; nothing is put in front of it
  // here.
  const auto settings = features::ReadFeatureSettings(text);
  if (!settings) return Refusal(settings.message());
  // The parser has held --format to its words.
  const spectra::TableFormat format = options.format == "csv"    ? spectra::TableFormat::kCsv
                                      : options.format == "json" ? spectra::TableFormat::kJson
                                                                 : spectra::TableFormat::kTsv;

  // The grouping is told whether the run itself comes from standard input, since that stream can
  // be read through only once.
  const auto grouping = ReadFeatureGroupOptions(options.groups, NamesStandardInput(options.file));
  if (!grouping) return Refusal(grouping.message());

  const auto jobs = JobsOption(options.jobs, true);
  if (!jobs) return Refusal(jobs.message());
  features::FeatureWork work;
  work.jobs = *jobs;

  const QString path = ArgumentPath(options.file);
  auto run = features::FindFeatures(path, *settings, work);
  if (!run) return Refusal(run.message());
  // FeatureRow below is given only a feature and the format, so the cells group, ion and
  // neutral_mass must be in the run before the first row is written.
  if (const auto grouped = GroupFeatures(*run, settings->mode, options.groups, *grouping, format); !grouped)
    return Refusal(grouped.message());

  CommandOutcome outcome;
  if (options.resultPath) {
    outcome.resultFile = std::make_unique<ResultFileWriter>(ArgumentFileName(*options.resultPath));
    if (const Expected<void> opened = outcome.resultFile->Open(); !opened) return Refusal(opened.message());
  }
  // A plain pointer that owns nothing: the writer belongs to outcome and lives as long as it does.
  // Null means that the lines go to standard output.
  ResultFileWriter* const file = outcome.resultFile.get();
  // Takes a text without its line end, whichever way it goes. The file branch has to write the
  // line end itself, after the text.
  const auto line = [&outcome, file](const QString& text) {
    if (file) {
      file->Write(text);
      file->Write(u"\n");
    } else {
      outcome.AddOutputLine(text);
    }
  };
  if (format == spectra::TableFormat::kJson) {
    // The indented JSON ends in a line break of its own; trimming it keeps the output from ending
    // in an empty line. The whole document passes as a single line with its inner breaks kept.
    line(QString::fromUtf8(QJsonDocument(features::FeatureRunJson(*run)).toJson(QJsonDocument::Indented)).trimmed());
  } else {
    // The header is written even when the run has no feature, so a run of one full scan gives the
    // header alone and exit status 0.
    line(features::FeatureHeader(format));
    for (const features::Feature& feature : run->features) line(features::FeatureRow(feature, format));
  }
  // Left-out scans or peaks do not stop the command: the features found are still reported, and
  // only the exit status and one message for each failure tell of the gap.
  if (!run->skipped.empty()) {
    outcome.exitStatus = kExitPartial;
    for (const Failure& failure : run->skipped) outcome.messageLines.append(failure.message);
  }
  return outcome;
}

}  // namespace

// The parser keeps references to the fields of options and writes to them when it parses, after
// this function has returned. The options are therefore on the heap, and the returned function
// shares in owning them.
Subcommand AddFeaturesCommand(CLI::App& parent) {
  auto options = std::make_shared<FeaturesOptions>();
  CLI::App* command = parent.add_subcommand(
      "features", "The LC-MS features of a run: each ion's mass trace over its MS1 scans, cut into elution peaks.");
  // A name without dashes makes this a positional argument. It is not marked as required, so
  // leaving it out keeps the initial value, standard input.
  command->add_option("RUN", options->file,
                      "The run: mzML or mzXML (gzipped too), or MGF or MSP with retention times; - or none for standard input.")
      ->type_name(kFileTypeName);
  // The check runs only on a given value, so the empty start text passes through to the settings.
  // The validator's empty description keeps the help from listing the words a second time beside
  // the type name.
  command->add_option("--mode", options->mode,
                      "positive or negative: the MS1 scans of that polarity; by default the polarity of the run's "
                      "first scan that says one.")
      ->check(CLI::IsMember({"positive", "negative"}).description(""))
      ->type_name("positive|negative");
  command->add_option("--tolerance", options->tolerance,
                      "How far a centroid may lie from its trace's m/z: " + FeaturesOptions{}.tolerance +
                          " (the default), 0.005Da, 2mDa.")
      ->type_name("T");
  command->add_option("--rt", options->rt,
                      "Only the scans from FROM to TO seconds (5.2min-5.6min in minutes).")
      ->type_name("FROM-TO");
  command->add_option("--min-intensity", options->minIntensity,
                      "The lowest apex height of a feature (default " + FeaturesOptions{}.minIntensity +
                          ": the signal-to-noise rule alone).")
      ->type_name("X");
  command->add_option("--min-scans", options->minScans,
                      "The fewest scans of a feature (default " + FeaturesOptions{}.minScans + ").")
      ->type_name("N");
  command->add_option("--min-snr", options->minSnr,
                      "The lowest apex height over the run's noise level (default " + FeaturesOptions{}.minSnr + ").")
      ->type_name("X");
  // RunFeatures relies on this check: it compares with csv and json only, and any other word would
  // come out as TSV.
  command->add_option("--format", options->format, "tsv (the default), csv or json.")
      ->check(CLI::IsMember({"tsv", "csv", "json"}).description(""))
      ->type_name("tsv|csv|json");
  command->add_option("--result", options->resultPath,
                      "Write the features to this file instead, replacing it whole only when the run succeeds.")
      ->type_name(kFileTypeName);
  AddJobsOption(*command, options->jobs, true);
  AddFeatureGroupOptions(command, options->groups);
  // The column names repeat those of the header that is printed, and the test of this command
  // holds the same fifteen as bytes; a new or renamed column has to be changed in each place.
  command->footer(
      "Prints one row per feature, sorted by m/z then retention time, under the header feature, mz, rt, rt_start, "
      "rt_end, intensity, area, fwhm, scans, snr, charge, isotopes, group, ion, neutral_mass. Times and the FWHM "
      "are in seconds, the intensity is the apex height, the area the trapezoid sum over seconds, the SNR the apex "
      "height over the noise level (the median height of the centroids that have no neighbour within the tolerance "
      "in the scans beside them). The m/z is the intensity-weighted mean of the feature's monoisotopic trace. "
      "Centroids are linked scan to scan from the most intense, across up to 2 scans without one; each trace is "
      "smoothed and cut where it falls below 0.7 of the lower of two maxima. Profile scans are centroided first. "
      "Empty cells are values not known (null in JSON). group, ion and neutral_mass come from the ion grouping: "
      "features whose apexes lie within 3 s and whose profiles correlate are ions of one M when their m/z are two ions of "
      "the list within --group-tolerance; each feature takes one ion in one group, a feature with no partner is a group "
      "of one as the likeliest ion of its charge.\n\n"
      "Examples:\n"
      "  velmora-cli features run.mzML --mode positive\n"
      "  velmora-cli features run.mzXML.gz --rt 2min-12min --min-intensity 1e4 --format csv\n\n" +
      ExitStatusHelp() +
      " Exit status 1 when some scans or peaks were left out (without a retention time, out of time order, or with "
      "values that are no numbers); their messages go to standard error.");
  // The copy of the shared pointer in this function keeps the parsed values alive until the
  // command runs.
  return {command, [options](const RunContext&) { return RunFeatures(*options); }};
}

}  // namespace velmora::cli
