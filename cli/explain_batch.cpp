#include "explain_batch.h"

#include "ordered_work.h"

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

// Spectra go to the workers in batches: one spectrum is explained in a few
// microseconds, less than handing it to another thread costs.
constexpr std::size_t kBatch = 64;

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
              for (ToExplain& item : batch) explained.push_back(work(std::move(item)));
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
    workers_.Finish();
  }

 private:
  const std::optional<spectra::SpectrumSelector>& selector_;
  CommandOutcome& outcome_;
  ExplainedFiles& result_;
  QString file_;
  Batch batch_;
  OrderedWork<Batch, ExplainedBatch> workers_;

  void Add(ToExplain item) {
    batch_.push_back(std::move(item));
    if (batch_.size() >= kBatch) workers_.Submit(std::exchange(batch_, {}));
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
      handler.SetFile(path);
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
