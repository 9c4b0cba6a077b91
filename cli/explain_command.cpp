// velmora-cli explain: which peaks of each spectrum are which ions of which
// molecule, ranked; with a known mass or formula, every peak its ions
// explain.

#include "explain_options.h"
#include "explainer.h"
#include "explanation_report.h"
#include "hypothesis_formulas.h"
#include "spectrum_reading.h"
#include "subcommands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <optional>
#include <vector>

namespace velmora::cli {
namespace {

struct ExplainOptions {
  std::vector<std::string> files;
  IonListOptions list;
  std::string tolerance = "5ppm";
  std::optional<std::string> mass;
  std::optional<std::string> formula;
  std::optional<std::string> precursor;
  std::string minIntensity = "0";
  std::string top = "5";
  std::optional<std::string> spectrum;
  std::string format = "tsv";
  std::string formulas = "0";
};

// The request that every spectrum of the run is explained with.
Expected<explain::ExplainRequest> MakeRequest(const ExplainOptions& options) {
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

// Explains each spectrum as the reader hands it over; a spectrum that cannot
// be explained or read is skipped with its message, and the run goes on.
class ExplainHandler : public spectra::SpectrumHandler {
 public:
  ExplainHandler(const explain::ExplainRequest& request, spectra::Polarity mode, explain::ReportFormat format,
                 const std::optional<spectra::SpectrumSelector>& selector, CommandOutcome& outcome)
      : request_(request), mode_(mode), format_(format), selector_(selector), outcome_(outcome) {}

  // The formula candidates that each hypothesis of the JSON output gets.
  void AddFormulas(const formula::Decomposer* decomposer, int top) {
    decomposer_ = decomposer;
    formulas_ = top;
  }

  void SetFile(const QString& file) { file_ = file; }

  bool Wants(const spectra::Spectrum& description) override {
    return !selector_ || selector_->Matches(description);
  }

  spectra::Flow Take(spectra::Spectrum spectrum) override {
    ++matched_;
    const auto explanation = explain::ExplainSpectrum(spectrum, request_, mode_);
    if (!explanation) {
      skipped_.push_back(spectra::SpectrumPlace(file_, spectrum.index, spectrum.title) + QStringLiteral(": ") +
                         explanation.message());
      return spectra::Flow::kContinue;
    }
    const QString label = explain::SpectrumLabel(file_, spectrum);
    if (format_ == explain::ReportFormat::kJson) {
      QJsonObject report = explain::ReportJson(label, spectrum, *explanation, request_.ions);
      if (decomposer_ && formulas_ > 0) formula::AddHypothesisFormulas(report, *explanation, request_, *decomposer_, formulas_);
      json_.append(report);
    } else {
      for (const QString& row : explain::ReportRows(label, *explanation, request_.ions, format_))
        outcome_.AddOutputLine(row);
    }
    return spectra::Flow::kContinue;
  }

  spectra::Flow Skip(const Failure& failure) override {
    skipped_.push_back(failure.message);
    return spectra::Flow::kContinue;
  }

  int matched() const { return matched_; }
  const QStringList& skipped() const { return skipped_; }
  const QJsonArray& json() const { return json_; }

 private:
  const explain::ExplainRequest& request_;
  spectra::Polarity mode_;
  explain::ReportFormat format_;
  const std::optional<spectra::SpectrumSelector>& selector_;
  CommandOutcome& outcome_;
  QString file_;
  int matched_ = 0;
  QStringList skipped_;
  QJsonArray json_;
  const formula::Decomposer* decomposer_ = nullptr;
  int formulas_ = 0;
};

CommandOutcome RunExplain(const ExplainOptions& options) {
  auto request = MakeRequest(options);
  if (!request) return Refusal(request.message());
  const explain::ReportFormat format = options.format == "csv"    ? explain::ReportFormat::kCsv
                                       : options.format == "json" ? explain::ReportFormat::kJson
                                                                  : explain::ReportFormat::kTsv;
  const auto formulas = WholeNumberOption(options.formulas, 0, 1000000);
  if (!formulas)
    return Refusal(OptionFailure("--formulas", QStringLiteral("\"%1\" is not a whole number of 0 or more")
                                                   .arg(ArgumentText(options.formulas)))
                       .message);
  if (*formulas > 0 && format != explain::ReportFormat::kJson)
    return Refusal(OptionFailure("--formulas", QStringLiteral("the formulas go to the JSON output; add --format json"))
                       .message);
  std::optional<formula::Decomposer> decomposer;
  if (*formulas > 0)
    decomposer = *formula::Decomposer::Create(*formula::ParseElementRanges(QStringView(formula::kDefaultElementRanges)));
  std::optional<spectra::SpectrumSelector> selector;
  if (options.spectrum) selector = spectra::SpectrumSelector::FromText(ArgumentText(*options.spectrum));

  CommandOutcome outcome;
  if (format != explain::ReportFormat::kJson) outcome.AddOutputLine(explain::ReportHeader(format));
  const spectra::Polarity mode = ModePolarity(options.list.mode);
  ExplainHandler handler(*request, mode, format, selector, outcome);
  if (decomposer) handler.AddFormulas(&*decomposer, *formulas);
  const std::vector<std::string> files = options.files.empty() ? std::vector<std::string>{kStandardInputArgument}
                                                               : options.files;
  for (const std::string& file : files) {
    const QString path = ArgumentPath(file);
    handler.SetFile(path);
    const auto read = spectra::ReadSpectra(path, handler);
    if (!read) return Refusal(read.message());
  }
  if (selector && handler.matched() == 0) {
    return Refusal(files.size() == 1
                       ? QStringLiteral("--spectrum: %1 has no %2").arg(ArgumentPath(files[0]), selector->Describe())
                       : QStringLiteral("--spectrum: no file has %1").arg(selector->Describe()));
  }

  if (format == explain::ReportFormat::kJson) {
    QJsonObject document;
    document[u"mode"] = QString::fromStdString(options.list.mode);
    document[u"tolerance"] = chemistry::ToleranceText(request->tolerance);
    document[u"ion_count"] = static_cast<qint64>(request->ions.size());
    document[u"spectra"] = handler.json();
    document[u"skipped"] = QJsonArray::fromStringList(handler.skipped());
    outcome.AddOutputLine(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)).trimmed());
  }
  if (!handler.skipped().isEmpty()) {
    outcome.exitStatus = kExitPartial;
    outcome.messageLines = handler.skipped();
  }
  return outcome;
}

}  // namespace

Subcommand AddExplainCommand(CLI::App& parent) {
  auto options = std::make_shared<ExplainOptions>();
  CLI::App* command = parent.add_subcommand(
      "explain", "Which peaks of a spectrum are which ions of which molecule, ranked; or, with a known mass or "
                 "formula, every peak its ions explain.");
  command->add_option("FILE", options->files,
                      "Spectrum files (MGF, MSP, MassBank, peak list, mzML, mzXML); - or none for standard input.")
      ->type_name(kFileTypeName);
  AddIonListOptions(*command, options->list);
  command->add_option("--tolerance", options->tolerance,
                      "How far a peak may lie from an ion's m/z: 5ppm (the default), 0.005Da, 2mDa.")
      ->type_name("T");
  command->add_option("--mass", options->mass, "The neutral monoisotopic mass M, when it is known.")->type_name("M");
  command->add_option("--formula", options->formula,
                      "The molecule's formula, when it is known: its mass, and its isotope pattern for the isotope peaks.")
      ->type_name("F");
  command->add_option("--precursor", options->precursor,
                      "The precursor m/z of MS2 spectra, for files that do not give it: the hypotheses are the ions "
                      "that explain it.")
      ->type_name("MZ");
  command->add_option("--min-intensity", options->minIntensity,
                      "Leave out peaks below this percentage of the highest peak (default 0).")
      ->type_name("PERCENT");
  command->add_option("--top", options->top,
                      "How many hypotheses to show per spectrum (default 5); hypotheses of equal score are never cut "
                      "apart.")
      ->type_name("K");
  command->add_option("--spectrum", options->spectrum,
                      "Only the spectrum of this index (counting from 1) or, for any other text, this title, in each file.")
      ->type_name("SPECTRUM");
  command->add_option("--format", options->format, "tsv (the default), csv or json.")
      ->check(CLI::IsMember({"tsv", "csv", "json"}).description(""))
      ->type_name("tsv|csv|json");
  command->add_option("--formulas", options->formulas,
                      "With --format json, the first N formula candidates of each hypothesis (default CHNOPS ranges, "
                      "golden rules, scored by the isotope envelope of its strongest ion), as velmora-cli formula "
                      "gives them; default 0, none.")
      ->type_name("N");
  command->footer(
      "Prints one row per explained peak of each shown hypothesis, in rank order, under the header spectrum, rank, "
      "neutral_mass, score, peak_mz, intensity, ion, charge, isotope, theoretical_mz, error_ppm, error_mda. The "
      "spectrum is its title, or FILE:INDEX; with --mass or --formula the rank is 1. Isotope 0 is the "
      "monoisotopic peak, k the +k peak. Masses have 6 decimals, errors (observed - theoretical) 2. JSON nests the "
      "same by spectrum and hypothesis, with the alternative ions of each peak and the peaks left unexplained. "
      "The score adds, for each explained peak, 5 + ln(prior) + 2*sqrt(intensity/highest) - (error/tolerance)^2, "
      "and 0.5 for each of its isotope peaks.\n\n"
      "Examples:\n"
      "  velmora-cli explain run.mgf --mode positive --tolerance 10ppm\n"
      "  velmora-cli explain peaks.txt --mode negative --formula C6H12O6 --format json\n\n" +
      ExitStatusHelp() + " Exit status 1 when some spectra were skipped; their messages go to standard error.");
  return {command, [options](const RunContext&) { return RunExplain(*options); }};
}

}  // namespace velmora::cli
