// velmora-cli explain: which peaks of each spectrum are which ions of which
// molecule, ranked; with a known mass or formula, every peak its ions
// explain.

#include "compound_library.h"
#include "explain_batch.h"
#include "explain_options.h"
#include "explainer.h"
#include "explanation_report.h"
#include "formula_report.h"
#include "hypothesis_formulas.h"
#include "neutral_losses.h"
#include "product_ions.h"
#include "jobs_option.h"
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

// How every spectrum of the run is explained and written.
struct ExplainWork {
  // Held by reference. The std::function made from this struct may be copied, but its copies read
  // the same request, a local of RunExplain that must stay alive until ExplainFiles has returned.
  const explain::ExplainRequest& request;
  spectra::Polarity mode;
  explain::ReportFormat format;
  bool fileColumn;  // several files: each row begins with its file
  // The default ranges: the candidates of --formulas and of the precursors
  // of product-ion spectra, whose fragments rank them.
  const formula::Decomposer* decomposer = nullptr;
  // 0 asks for no formulas; a positive number is the most a hypothesis shows in the table rows.
  int formulas = 0;
  fragments::ProductIonSettings productIons;
  const compounds::CompoundLibrary* library = nullptr;  // names the known compounds of each M

  // Runs on several threads at once, so it is const: it reads what the run shares and writes to
  // its own item and result. Whether the item read at all is not checked here, since ExplainFiles
  // hands over just the spectra that did.
  Explained operator()(ToExplain item) const {
    Explained out;
    const spectra::Spectrum& spectrum = item.spectrum;
    // The decomposer is dereferenced whatever --formulas says, so it has to be set even when
    // formulas is 0.
    auto answer = fragments::ExplainWithFragments(spectrum, request, mode, *decomposer, productIons);
    // A spectrum that cannot be explained does not end the run: its message goes back in skipped,
    // and RunExplain turns such messages into the partial exit status.
    if (!answer) {
      out.skipped = SkippedSpectrum(item, answer.message());
      return out;
    }
    if (library) {
      // Done before the formats part ways, so that the JSON report and the table rows both carry
      // the names. The tolerance is the one the peaks are matched with.
      for (explain::Hypothesis& hypothesis : answer->explanation.hypotheses)
        hypothesis.compounds = library->NamesNear(hypothesis.neutralMass, request.tolerance);
    }
    // A pointer into answer, not a copy: the formulas that the table branch adds to the hypotheses
    // further down must be visible to ReportRows through it.
    const explain::Explanation* explanation = &answer->explanation;
    const QString label = explain::SpectrumLabel(item.file, spectrum);
    // JSON takes its formulas in the finished report object, the table in the hypotheses
    // themselves, so this branch returns before the code that fills hypothesis.formulas.
    if (format == explain::ReportFormat::kJson) {
      QJsonObject report = explain::ReportJson(label, spectrum, *explanation, request.ions, library != nullptr);
      if (fileColumn) report[u"file"] = item.file;
      // A product-ion spectrum already has its candidates from ExplainWithFragments, ranked by
      // fragments too; searching again would lose those scores. Other spectra are searched here.
      // With formulas at 0 neither call is made.
      if (formulas > 0 && answer->productIons) {
        AddProductIonFormulas(report, answer->candidates);
      } else if (formulas > 0) {
        formula::AddHypothesisFormulas(report, *explanation, request, *decomposer, formulas);
      }
      out.json = std::move(report);
      return out;
    }
    // The name goes through ReportCell like any other cell, so that one holding a separator cannot
    // shift the columns. For a single file the prefix is empty and the rows start with the label.
    const QString file = fileColumn ? spectra::ReportCell(item.file, format) + spectra::CellSeparator(format) : QString();
    if (formulas > 0) {
      // Counted by index because answer->candidates runs parallel to the hypotheses: entry h
      // belongs to hypothesis h.
      for (std::size_t h = 0; h < answer->explanation.hypotheses.size(); ++h) {
        explain::Hypothesis& hypothesis = answer->explanation.hypotheses[h];
        std::vector<formula::FormulaCandidate> found;
        if (answer->productIons) {
          // There may be fewer candidate lists than hypotheses. One without a list, like one whose
          // search fails below, keeps found empty and is still printed, just without formulas.
          if (h < answer->candidates.size()) found = answer->candidates[h];
        } else if (auto searched = formula::HypothesisFormulas(*decomposer, *explanation, hypothesis, request,
                                                               formula::RuleSet::Golden(), formulas)) {
          found = std::move(*searched);
        }
        // Cuts from the end, so the best ranked stay: with --formulas 3 and five candidates the
        // first three are kept. A shorter list is left as it is, since resize would otherwise pad
        // it with empty candidates.
        if (found.size() > static_cast<std::size_t>(formulas)) found.resize(static_cast<std::size_t>(formulas));
        for (const formula::FormulaCandidate& candidate : found) hypothesis.formulas.emplace_back(candidate.formula, candidate.score);
      }
    }
    // The last two flags decide the optional columns and must agree with those given to
    // ReportHeader in RunExplain, or rows and header no longer line up.
    for (const QString& row :
         explain::ReportRows(label, *explanation, request.ions, format, library != nullptr, formulas > 0)) {
      out.rows += (file + row).toUtf8();
      out.rows += '\n';
    }
    return out;
  }

  // The candidates of each hypothesis of a product-ion spectrum, ranked with
  // their fragment scores.
  static void AddProductIonFormulas(QJsonObject& report,
                                    const std::vector<std::vector<formula::FormulaCandidate>>& candidates) {
    // toArray and toObject give copies, so a change reaches the report only by being written back
    // twice: the entry into the array, then the array into the report.
    QJsonArray hypotheses = report[u"hypotheses"].toArray();
    // Stops at the shorter of the two lists; hypotheses beyond the candidates get no formulas key
    // here.
    for (qsizetype i = 0; i < hypotheses.size() && i < static_cast<qsizetype>(candidates.size()); ++i) {
      QJsonObject entry = hypotheses[i].toObject();
      entry[u"formulas"] = formula::CandidatesJson(candidates[static_cast<std::size_t>(i)], {.fragments = true});
      hypotheses[i] = entry;
    }
    report[u"hypotheses"] = hypotheses;
  }

};

// Checks the options one after another and refuses at the first fault, before any rows are made.
// The options come by value because TakeModeFromFiles may fill in the mode, which must not change
// the caller's set.
CommandOutcome RunExplain(ExplainOptions options) {
  std::optional<spectra::SpectrumSelector> selector;
  // Made first because TakeModeFromFiles looks at no other spectra than those it lets through: a
  // file of both modes can still settle the mode when one spectrum is chosen.
  if (options.spectrum) selector = spectra::SpectrumSelector::FromText(ArgumentText(*options.spectrum));
  // Has to come before the request is made and before ModePolarity below, as both work from
  // options whose mode may be filled in here.
  if (const auto mode = TakeModeFromFiles(options, selector); !mode) return Refusal(mode.message());
  auto request = MakeExplainRequest(options);
  if (!request) return Refusal(request.message());
  // The parser's OneOf check lets no fourth word through, so what is neither csv nor json is tsv.
  const explain::ReportFormat format = options.format == "csv"    ? explain::ReportFormat::kCsv
                                       : options.format == "json" ? explain::ReportFormat::kJson
                                                                  : explain::ReportFormat::kTsv;
  const auto formulas = WholeNumberOption(options.formulas, 0, 1000000);
  if (!formulas)
    return Refusal(OptionFailure("--formulas", QStringLiteral("\"%1\" is not a whole number of 0 or more")
                                                   .arg(ArgumentText(options.formulas)))
                       .message);
  const auto jobs = JobsOption(options.jobs, true);
  if (!jobs) return Refusal(jobs.message());
  // Both results are dereferenced unchecked because the ranges are a constant of the program, not
  // text from the user. The workers share this one decomposer by pointer.
  const formula::Decomposer decomposer =
      *formula::Decomposer::Create(*formula::ParseElementRanges(QStringView(formula::kDefaultElementRanges)));
  // Declared out here, not inside the if, because work keeps a pointer to it while the files are
  // explained; the same goes for library.
  std::optional<fragments::LossList> losses;
  if (options.losses) {
    // Loaded before any spectrum is explained, so a faulty list refuses the whole run instead of
    // showing up as skipped spectra.
    auto loaded = fragments::LoadLossList(ArgumentPath(*options.losses));
    if (!loaded) return Refusal(OptionFailure("--losses", loaded.message()).message);
    losses = std::move(*loaded);
  }
  std::optional<compounds::CompoundLibrary> library;
  if (options.library) {
    auto loaded = compounds::LoadCompoundLibrary(ArgumentPath(*options.library));
    if (!loaded) return Refusal(OptionFailure("--library", loaded.message()).message);
    library = std::move(*loaded);
  }
  // No file means standard input under its usual argument, so the code below deals with at least
  // one name, and files[0] exists for the messages.
  const std::vector<std::string> files = options.files.empty() ? std::vector<std::string>{kStandardInputArgument}
                                                               : options.files;
  // With several files every row says which one it comes from.
  const bool several = files.size() > 1;

  CommandOutcome outcome;
  // The header must be in the output before ExplainFiles adds rows to it. JSON has none, being
  // written as one document at the end.
  if (format != explain::ReportFormat::kJson)
    outcome.AddOutputLine((several ? QStringLiteral("file") + spectra::CellSeparator(format) : QString()) +
                          explain::ReportHeader(format, library.has_value(), *formulas > 0));
  // Filled by position, so the order must follow the members of ExplainWork. The empty braces are
  // the product-ion settings and nullptr the library, both completed below.
  ExplainWork work{*request, ModePolarity(options.list.mode), format, several, &decomposer, *formulas, {}, nullptr};
  if (losses) work.productIons.losses = &*losses;
  if (library) work.library = &*library;
  // At least one is kept even with --formulas 0, because a product-ion hypothesis is scored by its
  // best candidate. So 0 keeps 1, and 3 keeps 3.
  work.productIons.keptCandidates = std::max(1, *formulas);
  ExplainedFiles explained = ExplainFiles(files, work, *jobs, selector, outcome);
  // The refusal takes the place of outcome, so the header already added there is not printed.
  if (explained.refusal) return std::move(*explained.refusal);
  // Asked after the refusal, so a file that did not read is reported as that and not as lacking
  // the spectrum. matched counts over all files: one match in one of several is enough.
  if (selector && explained.matched == 0) {
    return Refusal(files.size() == 1
                       ? QStringLiteral("--spectrum: %1 has no %2").arg(ArgumentFileShown(files[0]), selector->Describe())
                       : QStringLiteral("--spectrum: no file has %1").arg(selector->Describe()));
  }

  // The skipped messages go into the document as well as to the message lines below, so a reader
  // of the JSON alone sees what is absent from spectra.
  if (format == explain::ReportFormat::kJson) {
    QJsonObject document;
    document[u"mode"] = QString::fromStdString(options.list.mode);
    document[u"tolerance"] = chemistry::ToleranceText(request->tolerance);
    document[u"ion_count"] = static_cast<qint64>(request->ions.size());
    document[u"spectra"] = explained.json;
    document[u"skipped"] = QJsonArray::fromStringList(explained.skipped);
    // toJson ends with a newline of its own; trimmed takes it off, as AddOutputLine is given a
    // line without one.
    outcome.AddOutputLine(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)).trimmed());
  }
  // What was explained is still printed; the status just tells a script that the answer is not
  // whole.
  if (!explained.skipped.isEmpty()) {
    outcome.exitStatus = kExitPartial;
    outcome.messageLines = explained.skipped;
  }
  return outcome;
}

}  // namespace

// The parser binds to the fields of options now and fills them when it parses, after this function
// has returned. The shared pointer captured by the returned function keeps them alive until then.
Subcommand AddExplainCommand(CLI::App& parent) {
  auto options = std::make_shared<ExplainOptions>();
  CLI::App* command = parent.add_subcommand(
      "explain", "Which peaks of a spectrum are which ions of which molecule, ranked; or, with a known mass or "
                 "formula, every peak its ions explain.");
  command->add_option("FILE", options->files,
                      "Spectrum files (MGF, MSP, MassBank, peak list, mzML, mzXML, spectrum texts of Paste MS); - or none for "
                      "standard input.")
      ->type_name(kFileTypeName);
  AddIonListOptions(*command, options->list, true);
  AddToleranceOption(*command, *options);
  command->add_option("--mass", options->mass, "The neutral monoisotopic mass M, when it is known.")->type_name("M");
  command->add_option("--formula", options->formula,
                      "The molecule's formula, when it is known: its mass, and its isotope pattern for the isotope peaks.")
      ->type_name("F");
  command->add_option("--precursor", options->precursor,
                      "The precursor m/z of MS2 spectra, for files that do not give it: the hypotheses are the ions "
                      "that explain it.")
      ->type_name("MZ");
  command->add_flag("--ignore-stated-ion", options->ignoreStatedIon,
                    "Rank the ions of an MS2 spectrum's precursor freely, even where the file states the precursor's "
                    "ion (MassBank PRECURSOR_TYPE, MGF ION, ADDUCT or PRECURSORTYPE, MSP Precursor_type); without it "
                    "a stated ion that the list holds is the one hypothesis.");
  AddMinIntensityOption(*command, *options);
  // The default shown is taken from ExplainTexts itself, so the help follows when that value
  // changes.
  command
      ->add_option("--top", options->top,
                   QStringLiteral("How many hypotheses to show per spectrum (default %1); hypotheses of equal score "
                                  "are never cut apart.")
                       .arg(explain::ExplainTexts{}.top)
                       .toStdString())
      ->type_name("K");
  command->add_option("--spectrum", options->spectrum,
                      "Only the spectrum of this index (counting from 1) or, for any other text, this title, in each file.")
      ->type_name("SPECTRUM");
  command->add_option("--format", options->format, "tsv (the default), csv or json.")
      ->check(OneOf({"tsv", "csv", "json"}))
      ->type_name("tsv|csv|json");
  // Kept as text and read in RunExplain, so that a bad number is refused with a message that names
  // the option.
  command->add_option("--formulas", options->formulas,
                      "The first N formula candidates of each hypothesis (default CHNOPS ranges, golden rules, scored "
                      "by the isotope envelope of its strongest ion), as velmora-cli formula gives them; default 0, "
                      "none. For a product-ion spectrum the candidates of its precursor, scored by their fragments "
                      "too. In JSON under formulas, in TSV and CSV in the columns formula and formula_score of each "
                      "row, joined by \"; \".")
      ->type_name("N");
  command->add_option("--losses", options->losses,
                      "The neutral losses that fragments of product-ion spectra are read by: one formula a line, "
                      "\"include default\" for the shipped list (H2O, NH3, CO, CO2, HCOOH, ...).")
      ->type_name(kFileTypeName);
  command->add_option("--library", options->library,
                      "Known compounds (TSV or CSV of name and formula or mass, or MSP or MassBank records): the "
                      "compounds column names those whose mass lies within the tolerance of each hypothesis's M.")
      ->type_name(kFileTypeName);
  AddJobsOption(*command, options->jobs, true);
  command->footer(
      "Prints one row per explained peak of each shown hypothesis, in rank order, under the header spectrum, rank, "
      "neutral_mass, score, peak_mz, intensity, ion, charge, isotope, theoretical_mz, error_ppm, error_mda, "
      "fragment_formula, loss (and compounds, with --library: names joined by \"; \"; and formula, formula_score, "
      "with --formulas). The "
      "spectrum is its title, or FILE:INDEX; with --mass or --formula the rank is 1. Isotope 0 is the "
      "monoisotopic peak, k the +k peak. Masses have 6 decimals, errors (observed - theoretical) 2. JSON nests the "
      "same by spectrum and hypothesis, with the alternative ions of each peak and the peaks left unexplained. "
      "The score adds, for each explained peak, 5 + ln(prior) + 2*sqrt(intensity/highest) - (error/tolerance)^2, "
      "and 0.5 for each of its isotope peaks. A product-ion (MS2) spectrum's hypotheses are the ions of its "
      "precursor; each is scored 5 + ln(prior) plus the fragment score of its best formula candidate, "
      "-10*(1 - explained) - 3*(explained - chained), and its fragment rows (no ion) give the fragment's "
      "formula and the listed losses from the precursor; a precursor that is no peak has no intensity.\n\n"
      "Examples:\n"
      "  velmora-cli explain run.mgf --mode positive --tolerance 10ppm\n"
      "  velmora-cli explain peaks.txt --mode negative --formula C6H12O6 --format json\n\n" +
      ExitStatusHelp() + " Exit status 1 when some spectra were skipped; their messages go to standard error.");
  return {command, [options](const RunContext&) { return RunExplain(*options); }};
}

}  // namespace velmora::cli
