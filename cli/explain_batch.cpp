#include "explain_batch.h"

#include "ordered_work.h"

#include <QLocale>

#include <utility>

namespace velmora::cli {

Expected<explain::ExplainRequest> MakeExplainRequest(const ExplainOptions& options) {
  explain::ExplainRequest request;
  if (options.mass && options.formula) return Failure{QStringLiteral("--mass and --formula: give one of them, not both")};
  explain::IonLimits limits;
  auto ions = LoadIonListOption(options.list, limits);
  if (!ions) return ions.failure();
  request.ions = std::move(*ions);
  request.maxCharge = limits.maxCharge;
  const auto tolerance = chemistry::ParseTolerance(ArgumentText(options.tolerance));
  if (!tolerance) return OptionFailure("--tolerance", tolerance.message());
  if (!(tolerance->value > 0))
    return OptionFailure("--tolerance", QStringLiteral("\"%1\" allows no error at all; give more than 0")
                                            .arg(ArgumentText(options.tolerance)));
  request.tolerance = *tolerance;
  if (options.mass) {
    request.neutralMass = PositiveNumberOption(*options.mass);
    if (!request.neutralMass)
      return OptionFailure("--mass", QStringLiteral("\"%1\" is not a positive number").arg(ArgumentText(*options.mass)));
  }
  if (options.formula) {
    auto formula = chemistry::ParseFormula(ArgumentText(*options.formula));
    if (!formula) return OptionFailure("--formula", formula.message());
    if (formula->HasNegativeCount() || !(chemistry::MonoisotopicMass(*formula) > 0))
      return OptionFailure("--formula", QStringLiteral("\"%1\" is no molecule").arg(ArgumentText(*options.formula)));
    request.formula = std::move(*formula);
  }
  if (options.precursor) {
    request.precursorMz = PositiveNumberOption(*options.precursor);
    if (!request.precursorMz)
      return OptionFailure("--precursor",
                           QStringLiteral("\"%1\" is not a positive number").arg(ArgumentText(*options.precursor)));
  }
  bool read = false;
  request.minIntensityPercent = QLocale::c().toDouble(ArgumentText(options.minIntensity).trimmed(), &read);
  if (!read || !(request.minIntensityPercent >= 0 && request.minIntensityPercent <= 100))
    return OptionFailure("--min-intensity", QStringLiteral("\"%1\" is not a percentage from 0 to 100")
                                                .arg(ArgumentText(options.minIntensity)));
  const auto top = WholeNumberOption(options.top, 1, 1000000);
  if (!top)
    return OptionFailure("--top", QStringLiteral("\"%1\" is not a whole number of 1 or more").arg(ArgumentText(options.top)));
  request.top = *top;
  return request;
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
