// velmora-cli spectra: the spectra of any supported file as a table, one row
// per spectrum or one per peak, also the way to convert a file to a table.

#include "jobs_option.h"
#include "ordered_work.h"
#include "spectrum_batches.h"
#include "spectrum_processing.h"
#include "spectrum_reading.h"
#include "spectrum_sources.h"
#include "spectrum_table.h"
#include "subcommands.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::cli {
namespace {

struct SpectraOptions {
  std::vector<std::string> files;
  bool peaks = false;
  std::optional<std::string> spectrum;
  std::optional<std::string> rt;
  bool centroid = false;
  std::optional<std::string> minIntensity;
  std::optional<std::string> top;
  std::string format = "tsv";
  std::string jobs;
};

struct Processing {
  std::optional<spectra::SpectrumSelector> which;
  std::optional<std::pair<double, double>> window;  // seconds
  bool centroid = false;
  std::optional<double> minIntensity;
  std::optional<std::size_t> top;
};

CommandOutcome OptionFault(const char* option, const QString& fault) {
  return Refusal(QStringLiteral("%1: %2").arg(QLatin1String(option), fault));
}

// The peaks of one spectrum as the options ask: --centroid, then
// --min-intensity, then --top.
spectra::Spectrum Processed(const Processing& processing, spectra::Spectrum spectrum) {
  if (processing.centroid) spectrum = spectra::Centroid(spectrum);
  if (processing.minIntensity) spectrum = spectra::KeepRelativeIntensity(spectrum, *processing.minIntensity);
  if (processing.top) spectrum = spectra::KeepMostIntense(spectrum, *processing.top);
  return spectrum;
}

struct ToTable {
  spectra::Spectrum spectrum;
  QString file;
};
using TableBatch = std::vector<ToTable>;

// The spectra of every file processed and made into rows on the workers,
// the rows written in file order.
class TableWork {
 public:
  TableWork(int jobs, const Processing& processing, spectra::SpectrumTableWriter& writer, HeldOutput& output)
      : workers_(
            jobs,
            [&processing, &writer](TableBatch batch) {
              QByteArray rows;
              for (ToTable& item : batch) rows += writer.Rows(item.file, Processed(processing, std::move(item.spectrum)));
              return rows;
            },
            [&writer, &output](const QByteArray& rows) {
              writer.AddRows(rows, [&output](QByteArrayView bytes) { output.AddUtf8Lines(bytes); });
            }) {}

  void Add(const QString& file, spectra::Spectrum spectrum) {
    const bool full = size_.Full(spectrum.peaks.size());
    batch_.push_back(ToTable{std::move(spectrum), file});
    if (full) workers_.Submit(std::exchange(batch_, {}));
  }

  void Finish() {
    if (!batch_.empty()) workers_.Submit(std::exchange(batch_, {}));
    size_.Reset();
    workers_.Finish();
  }

 private:
  TableBatch batch_;
  SpectrumBatchSize size_;
  OrderedWork<TableBatch, QByteArray> workers_;
};

class TableHandler : public spectra::SpectrumHandler {
 public:
  TableHandler(const Processing& processing, TableWork& work, const QString& file, QStringList& messages)
      : processing_(processing), work_(work), file_(file), messages_(messages) {}

  bool Wants(const spectra::Spectrum& description) override {
    if (processing_.which && !processing_.which->Matches(description)) return false;
    matched_ = true;
    if (!processing_.window) return true;
    const auto& time = description.retentionTime;
    return time && *time >= processing_.window->first && *time <= processing_.window->second;
  }

  spectra::Flow Take(spectra::Spectrum spectrum) override {
    ++taken_;
    work_.Add(file_, std::move(spectrum));
    // One spectrum picked by index or title: the rest need not be read.
    return processing_.which ? spectra::Flow::kStop : spectra::Flow::kContinue;
  }

  spectra::Flow Skip(const Failure& failure) override {
    ++skipped_;
    messages_.append(failure.message);
    return processing_.which ? spectra::Flow::kStop : spectra::Flow::kContinue;
  }

  bool matched() const { return matched_; }
  int taken() const { return taken_; }
  int skipped() const { return skipped_; }

 private:
  const Processing& processing_;
  TableWork& work_;
  const QString& file_;
  QStringList& messages_;
  bool matched_ = false;
  int taken_ = 0;
  int skipped_ = 0;
};

QString Count(int count, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

CommandOutcome RunSpectra(const SpectraOptions& options) {
  Processing processing;
  if (options.spectrum) processing.which = spectra::SpectrumSelector::FromText(ArgumentText(*options.spectrum));
  if (options.rt) {
    processing.window = spectra::ReadTimeWindow(ArgumentText(*options.rt));
    if (!processing.window)
      return OptionFault("--rt", QStringLiteral("\"%1\" is not FROM-TO in seconds (or 5.2min-5.6min), FROM not after TO")
                                     .arg(ArgumentText(*options.rt)));
  }
  processing.centroid = options.centroid;
  if (options.minIntensity) {
    bool read = false;
    const double percent = QLocale::c().toDouble(ArgumentText(*options.minIntensity).trimmed(), &read);
    if (!read || !(percent >= 0 && percent <= 100))
      return OptionFault("--min-intensity", QStringLiteral("\"%1\" is not a percentage from 0 to 100")
                                                .arg(ArgumentText(*options.minIntensity)));
    processing.minIntensity = percent;
  }
  if (options.top) {
    bool read = false;
    const int count = QLocale::c().toInt(ArgumentText(*options.top).trimmed(), &read);
    if (!read || count < 1)
      return OptionFault("--top", QStringLiteral("\"%1\" is not a whole number of 1 or more").arg(ArgumentText(*options.top)));
    processing.top = static_cast<std::size_t>(count);
  }
  const auto jobs = JobsOption(options.jobs, false);
  if (!jobs) return Refusal(jobs.message());
  // The parser has held --format to its words.
  const spectra::TableFormat format = options.format == "csv"    ? spectra::TableFormat::kCsv
                                      : options.format == "json" ? spectra::TableFormat::kJson
                                                                 : spectra::TableFormat::kTsv;

  CommandOutcome outcome;
  QStringList messages;
  spectra::SpectrumTableWriter writer(format, options.peaks, [&outcome](QStringView line) { outcome.AddOutputLine(line); });
  TableWork work(*jobs, processing, writer, outcome.output);
  int taken = 0;
  int skipped = 0;
  int failedFiles = 0;
  const std::vector<std::string> files =
      options.files.empty() ? std::vector<std::string>{kStandardInputArgument} : options.files;
  for (const std::string& argument : files) {
    const QString path = ArgumentPath(argument);
    const QString name = NamesStandardInput(argument) ? QStringLiteral("-") : ShownFileName(path);
    TableHandler handler(processing, work, name, messages);
    auto source = OpenedSpectrumSource::Open(path);
    const Expected<spectra::ReadSummary> summary =
        !source ? Expected<spectra::ReadSummary>(source.failure()) : source->ReadSpectra(handler, *jobs);
    taken += handler.taken();
    skipped += handler.skipped();
    if (!summary) {
      ++failedFiles;
      messages.append(summary.message());
    } else if (processing.which && !handler.matched()) {
      ++failedFiles;
      messages.append(QStringLiteral("%1: has no %2").arg(NamesStandardInput(argument) ? QStringLiteral("standard input") : name,
                                                          processing.which->Describe()));
    }
  }
  work.Finish();
  writer.Finish();

  if (taken == 0 && (skipped > 0 || failedFiles > 0)) {
    CommandOutcome refusal = Refusal(messages.takeFirst());
    refusal.messageLines.append(messages);
    refusal.messageLines.append(QStringLiteral("no spectrum could be read"));
    return refusal;
  }
  if (skipped > 0 || failedFiles > 0) {
    outcome.exitStatus = kExitPartial;
    outcome.messageLines = messages;
    QString summary = Count(skipped, "spectrum skipped", "spectra skipped");
    if (failedFiles > 0) summary += QStringLiteral(", ") + Count(failedFiles, "file not read", "files not read");
    outcome.messageLines.append(summary + QStringLiteral(", ") + Count(taken, "spectrum read", "spectra read"));
  }
  return outcome;
}

}  // namespace

Subcommand AddSpectraCommand(CLI::App& parent) {
  auto options = std::make_shared<SpectraOptions>();
  CLI::App* command = parent.add_subcommand(
      "spectra",
      "Lists spectra: every spectrum of MGF, MSP, MassBank, peak-list, mzML and mzXML files and of spectrum texts "
      "of Paste MS, with its peaks if asked, as a table (for the masses and parent ion that Paste MS takes from one "
      "spectrum, see spectrum).");
  command->add_option("files", options->files, "Spectrum files, of any of these formats, told apart by their content; "
                                               "- or no file for standard input.")
      ->type_name(kFileTypeName);
  command->add_flag("--peaks", options->peaks, "One row per peak instead of one per spectrum.");
  command->add_option("--spectrum", options->spectrum,
                      "Only the spectrum of this index (counting from 1) or, for any other text, this title.")
      ->type_name("INDEX/TITLE");
  command->add_option("--rt", options->rt,
                      "Only the spectra whose retention time lies from FROM to TO seconds (5.2min-5.6min in minutes).")
      ->type_name("FROM-TO");
  command->add_flag("--centroid", options->centroid,
                    "Profile spectra as peaks: each local maximum, at the intensity-weighted m/z of its top half.");
  command->add_option("--min-intensity", options->minIntensity,
                      "Only the peaks at or above PERCENT of the spectrum's base peak.")
      ->type_name("PERCENT");
  command->add_option("--top", options->top, "Only the N most intense peaks of each spectrum.")->type_name("N");
  command->add_option("--format", options->format, "tsv (the default), csv or json.")
      ->check(OneOf({"tsv", "csv", "json"}))
      ->type_name("tsv|csv|json");
  AddJobsOption(*command, options->jobs, false);
  command->footer(
      "Without --peaks, one row per spectrum under the header file, index, title, ms_level, retention_time, "
      "precursor_mz, precursor_charge, polarity, peaks; with --peaks, one row per peak under file, index, title, "
      "mz, intensity. Retention times are in seconds, charges signed (-2 for 2-); numbers are written in the "
      "shortest form that reads back to the same value; an unknown field is an empty cell (null in JSON). "
      "--centroid, --min-intensity and --top apply in that order.\n\n"
      "Examples:\n"
      "  velmora-cli spectra run.mzML --rt 5.2min-5.6min\n"
      "  velmora-cli spectra library.msp --spectrum caffeine --peaks --format csv\n\n"
      "Exit status: 0 when every spectrum was read; 1 when some were skipped (each named on standard error, then "
      "how many) and the others printed; 2 when none could be read, for a usage error or an option that does not "
      "read, with the message on standard error and nothing on standard output.");
  return {command, [options](const RunContext&) { return RunSpectra(*options); }};
}

}  // namespace velmora::cli
