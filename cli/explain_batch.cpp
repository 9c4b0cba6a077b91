#include "explain_batch.h"

#include "ordered_work.h"
#include "spectrum_batches.h"

#include <utility>

namespace velmora::cli {

Expected<explain::ExplainRequest> MakeExplainRequest(const ExplainOptions& options) {
  explain::ExplainTexts texts;
  SetIonListTexts(options.list, texts);
  const auto set = [](const std::optional<std::string>& option, QString& text) {
    if (option) text = ArgumentText(*option);
  };
  set(options.tolerance, texts.tolerance);
  set(options.mass, texts.mass);
  set(options.formula, texts.formula);
  set(options.precursor, texts.precursor);
  set(options.minIntensity, texts.minIntensity);
  set(options.top, texts.top);
  auto request = explain::ReadExplainRequest(texts, ModePolarity(options.list.mode), OptionNames());
  if (request) request->statedIon = !options.ignoreStatedIon;
  return request;
}

namespace {

// The polarities that a file's spectra state, without decoding their peaks.
class PolarityScan : public spectra::SpectrumHandler {
 public:
  explicit PolarityScan(const std::optional<spectra::SpectrumSelector>& selector) : selector_(selector) {}
  bool Wants(const spectra::Spectrum& description) override {
    if (!selector_ || selector_->Matches(description)) {
      positive = positive || description.polarity == spectra::Polarity::kPositive;
      negative = negative || description.polarity == spectra::Polarity::kNegative;
    }
    return false;
  }
  spectra::Flow Take(spectra::Spectrum) override { return spectra::Flow::kContinue; }
  bool positive = false;
  bool negative = false;

 private:
  const std::optional<spectra::SpectrumSelector>& selector_;
};

Failure ModeFailure(const QString& fault) {
  return OptionFailure("--mode", fault + QStringLiteral("; give --mode positive or --mode negative"));
}

}  // namespace

Expected<void> TakeModeFromFiles(ExplainOptions& options, const std::optional<spectra::SpectrumSelector>& selector) {
  if (!options.list.mode.empty()) return {};
  const std::vector<std::string> files = options.files.empty() ? std::vector<std::string>{kStandardInputArgument}
                                                               : options.files;
  PolarityScan scan(selector);
  std::optional<Failure> unread;
  for (const std::string& file : files) {
    if (NamesStandardInput(file))
      return ModeFailure(QStringLiteral("the polarity of standard input is not known before it is read"));
    // A file that does not read is named by the reading that follows, among others.
    const auto read = spectra::ReadSpectra(ArgumentPath(file), scan);
    if (!read && !unread) unread = read.failure();
  }
  if (!scan.positive && !scan.negative && unread) return *unread;
  const bool one = files.size() == 1;
  const QString what = one ? ArgumentFileShown(files.front()) : QStringLiteral("the files");
  if (scan.positive && scan.negative)
    return ModeFailure(QStringLiteral("%1 %2 positive-mode and negative-mode spectra").arg(what, one ? "holds" : "hold"));
  if (!scan.positive && !scan.negative)
    return ModeFailure(QStringLiteral("%1 %2 no polarity").arg(what, one ? "states" : "state"));
  options.list.mode = scan.positive ? "positive" : "negative";
  return {};
}

void AddToleranceOption(CLI::App& command, ExplainOptions& options) {
  command
      .add_option("--tolerance", options.tolerance,
                  QStringLiteral("How far a peak may lie from an ion's m/z: %1 (the default), 0.005Da, 2mDa.")
                      .arg(explain::ExplainTexts{}.tolerance)
                      .toStdString())
      ->type_name("T");
}

void AddMinIntensityOption(CLI::App& command, ExplainOptions& options) {
  command
      .add_option("--min-intensity", options.minIntensity,
                  QStringLiteral("Leave out peaks below this percentage of the highest peak, as 10 or 10% (default %1).")
                      .arg(explain::ExplainTexts{}.minIntensity)
                      .toStdString())
      ->type_name("PERCENT");
}

QString SkippedSpectrum(const ToExplain& item, const QString& reason) {
  return spectra::SpectrumPlace(item.file, item.spectrum.index, item.spectrum.title) + QStringLiteral(": ") + reason;
}

namespace {

using Batch = std::vector<ToExplain>;
using ExplainedBatch = std::vector<Explained>;

// Hands the spectra to the workers as the reader hands them over; the
// answers come back in file order. A spectrum that cannot be explained or
// read is skipped with its message, and the run goes on.
class ExplainHandler : public spectra::SpectrumHandler {
 public:
  ExplainHandler(const ExplainWorkFunction& work, int jobs, const std::optional<spectra::SpectrumSelector>& selector,
                 CommandOutcome& outcome, ExplainedFiles& result)
      : selector_(selector), outcome_(outcome), result_(result),
        workers_(
            jobs,
            [&work](Batch batch) {
              ExplainedBatch explained;
              explained.reserve(batch.size());
              for (ToExplain& item : batch) {
                // A spectrum that did not read passes on with its message.
                if (!item.skipped.isEmpty()) {
                  explained.push_back(Explained{{}, std::nullopt, std::move(item.skipped)});
                } else {
                  explained.push_back(work(std::move(item)));
                }
              }
              return explained;
            },
            [this](ExplainedBatch explained) {
              for (Explained& one : explained) Write(std::move(one));
            }) {}

  void SetFile(const QString& file) { file_ = file; }

  bool Wants(const spectra::Spectrum& description) override {
    return !selector_ || selector_->Matches(description);
  }

  spectra::Flow Take(spectra::Spectrum spectrum) override {
    ++result_.matched;
    Add(ToExplain{std::move(spectrum), file_, {}});
    return spectra::Flow::kContinue;
  }

  spectra::Flow Skip(const Failure& failure) override {
    Add(ToExplain{{}, file_, failure.message});
    return spectra::Flow::kContinue;
  }

  // A file that could not be read at all, among several: named after what
  // was read of it.
  void FileFailed(const QString& message) {
    Finish();
    result_.skipped.push_back(message);
  }

  void Finish() {
    if (!batch_.empty()) workers_.Submit(std::exchange(batch_, {}));
    size_.Reset();
    workers_.Finish();
  }

 private:
  const std::optional<spectra::SpectrumSelector>& selector_;
  CommandOutcome& outcome_;
  ExplainedFiles& result_;
  QString file_;
  Batch batch_;
  SpectrumBatchSize size_;
  OrderedWork<Batch, ExplainedBatch> workers_;

  void Add(ToExplain item) {
    const bool full = size_.Full(item.spectrum.peaks.size());
    batch_.push_back(std::move(item));
    if (full) workers_.Submit(std::exchange(batch_, {}));
  }

  void Write(Explained explained) {
    if (!explained.skipped.isEmpty()) result_.skipped.push_back(std::move(explained.skipped));
    if (explained.json) result_.json.append(*explained.json);
    if (!explained.rows.isEmpty()) outcome_.output.AddUtf8Lines(explained.rows);
  }
};

}  // namespace

ExplainedFiles ExplainFiles(const std::vector<std::string>& files, const ExplainWorkFunction& work, int jobs,
                            const std::optional<spectra::SpectrumSelector>& selector, CommandOutcome& outcome) {
  ExplainedFiles result;
  const bool several = files.size() > 1;
  int failedFiles = 0;
  {
    ExplainHandler handler(work, jobs, selector, outcome, result);
    for (const std::string& file : files) {
      const QString path = ArgumentPath(file);
      handler.SetFile(ShownFileName(path));
      const auto read = spectra::ReadSpectra(path, handler, jobs);
      if (!read) {
        if (!several) {
          result.refusal = Refusal(read.message());
          return result;
        }
        ++failedFiles;
        handler.FileFailed(read.message());
      }
    }
    handler.Finish();
  }
  if (several && failedFiles == static_cast<int>(files.size())) {
    CommandOutcome refusal = Refusal(result.skipped.front());
    refusal.messageLines.append(result.skipped.mid(1));
    refusal.messageLines.append(QStringLiteral("no file could be read"));
    result.refusal = std::move(refusal);
  }
  return result;
}

}  // namespace velmora::cli
