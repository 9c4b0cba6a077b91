// velmora-cli summary: one row per spectrum of every file, the best
// explanation of each, the table that a batch is read from first.

#include "explain_batch.h"
#include "explain_options.h"
#include "explanation_report.h"
#include "hypothesis_formulas.h"
#include "jobs_option.h"
#include "spectrum_table.h"
#include "subcommands.h"

#include <memory>
#include <optional>
#include <vector>

namespace velmora::cli {
namespace {

// The parsed options of summary: the ones it shares with explain, plus its own flag.
// AddSummaryCommand binds the command line to these fields, and RunSummary turns them into a
// request, a header and one row per spectrum.
struct SummaryOptions {
  ExplainOptions explain;
  bool formulas = false;
};

// The columns, in order; compounds stays empty until a library of known
// compounds is searched.
const QStringList& SummaryColumns() {
  // The order here must match the order in which SummaryWork appends its cells, since nothing but
  // position ties a value to its heading. The size is also the width that short rows are padded
  // to.
  static const QStringList columns{u"file"_qs,         u"index"_qs, u"title"_qs,   u"rt"_qs,       u"neutral_mass"_qs,
                                   u"ions"_qs,         u"score"_qs, u"formula"_qs, u"compounds"_qs};
  return columns;
}

// The work done on one spectrum. It borrows the request and the decomposer, so both must outlive
// it; a null decomposer leaves the formula column empty. A call changes no member and builds its
// own Explained.
struct SummaryWork {
  const explain::ExplainRequest& request;
  spectra::Polarity mode;
  explain::ReportFormat format;
  const formula::Decomposer* decomposer = nullptr;

  QString Join(const QStringList& cells) const {
    QStringList fields;
    for (const QString& cell : cells) fields.push_back(spectra::ReportCell(cell, format));
    return spectra::JoinCells(fields, format);
  }

  // A row comes out whatever happens to the spectrum. Four cells describe it, a best hypothesis
  // adds three more, and --formulas adds an eighth; the rest are padded. Without --formulas that
  // is 4 + 3 = 7 cells and two empty ones, and without a hypothesis 4 and five empty ones.
  Explained operator()(ToExplain item) const {
    Explained out;
    const spectra::Spectrum& spectrum = item.spectrum;
    QStringList cells{item.file, QString::number(spectrum.index), spectrum.title,
                      spectrum.retentionTime ? spectra::ShortestNumber(*spectrum.retentionTime) : QString()};
    const auto explanation = explain::ExplainSpectrum(spectrum, request, mode);
    if (!explanation) {
      // Only a failed explanation is reported as skipped; one that succeeds with no hypotheses
      // just leaves its cells empty.
      out.skipped = SkippedSpectrum(item, explanation.message());
    } else if (!explanation->hypotheses.empty()) {
      const explain::Hypothesis& best = explanation->hypotheses.front();
      QStringList ions;
      // Isotope peaks are passed over, so an ion is listed for its own peak. row.ion indexes
      // request.ions, which is why this must be the same request that ExplainSpectrum was given.
      for (const explain::PeakRow& row : best.rows)
        if (row.isotope == 0) ions.push_back(request.ions[row.ion].notation);
      // Several peaks may be explained by one ion; the first mention stays, in the order of the
      // rows.
      ions.removeDuplicates();
      cells << QString::number(best.neutralMass, 'f', 6) << ions.join(u' ') << QString::number(best.score, 'f', 4);
      if (decomposer) {
        const auto candidates = formula::HypothesisFormulas(*decomposer, *explanation, best, request,
                                                            formula::RuleSet::Golden(), 1);
        // A failed formula search and one without candidates both give an empty cell, and neither
        // marks the spectrum as skipped.
        cells << (candidates && !candidates->empty() ? candidates->front().formula : QString());
      }
    }
    while (cells.size() < SummaryColumns().size()) cells << QString();
    // The row carries its own line end, unlike the header, which is handed over as a line without
    // one.
    out.rows = Join(cells).toUtf8() + '\n';
    return out;
  }
};

// Checks the options first, then writes the header and explains the files. The options are taken
// by value, so that what is changed here stays within this run. The mode is settled from the files
// before the request is made and before the polarity is read.
CommandOutcome RunSummary(SummaryOptions options) {
  std::optional<spectra::SpectrumSelector> selector;
  if (options.explain.spectrum) selector = spectra::SpectrumSelector::FromText(ArgumentText(*options.explain.spectrum));
  if (const auto mode = TakeModeFromFiles(options.explain, selector); !mode) return Refusal(mode.message());
  auto request = MakeExplainRequest(options.explain);
  if (!request) return Refusal(request.message());
  // Anything but csv counts as tsv; the check on --format admits only these two.
  const explain::ReportFormat format =
      options.explain.format == "csv" ? explain::ReportFormat::kCsv : explain::ReportFormat::kTsv;
  const auto jobs = JobsOption(options.explain.jobs, true);
  if (!jobs) return Refusal(jobs.message());
  std::optional<formula::Decomposer> decomposer;
  // Neither result is checked before it is dereferenced: the ranges are a built-in constant, not
  // the user's text, so an edit to that constant must keep it readable.
  if (options.formulas)
    decomposer = *formula::Decomposer::Create(*formula::ParseElementRanges(QStringView(formula::kDefaultElementRanges)));
  const std::vector<std::string> files = options.explain.files.empty()
                                             ? std::vector<std::string>{kStandardInputArgument}
                                             : options.explain.files;

  CommandOutcome outcome;
  // work points into request and decomposer, which are locals of this function and last until
  // ExplainFiles has returned.
  SummaryWork work{*request, ModePolarity(options.explain.list.mode), format, decomposer ? &*decomposer : nullptr};
  // Added before any file is explained, so that the header comes above the rows.
  outcome.AddOutputLine(work.Join(SummaryColumns()));
  ExplainedFiles explained = ExplainFiles(files, work, *jobs, selector, outcome);
  // A refusal takes the place of the whole outcome, header included.
  if (explained.refusal) return std::move(*explained.refusal);
  if (!explained.skipped.isEmpty()) {
    outcome.exitStatus = kExitPartial;
    outcome.messageLines = explained.skipped;
  }
  return outcome;
}

}  // namespace

// The options are shared because the parser writes into them after this function has returned, and
// the run reads them later still; the captured pointer keeps them alive for both.
Subcommand AddSummaryCommand(CLI::App& parent) {
  auto options = std::make_shared<SummaryOptions>();
  // The table shows the first hypothesis alone, and summary offers no option to ask for more.
  options->explain.top = "1";
  CLI::App* command = parent.add_subcommand(
      "summary", "One row per spectrum of every file: its best explanation, the table a batch is read from first.");
  command->add_option("FILE", options->explain.files,
                      "Spectrum files (MGF, MSP, MassBank, peak list, mzML, mzXML); - or none for standard input.")
      ->type_name(kFileTypeName);
  AddIonListOptions(*command, options->explain.list, true);
  AddToleranceOption(*command, options->explain);
  command->add_option("--precursor", options->explain.precursor,
                      "The precursor m/z of MS2 spectra, for files that do not give it.")
      ->type_name("MZ");
  AddMinIntensityOption(*command, options->explain);
  command->add_option("--spectrum", options->explain.spectrum,
                      "Only the spectrum of this index (counting from 1) or, for any other text, this title, in each file.")
      ->type_name("SPECTRUM");
  command->add_flag("--formulas", options->formulas,
                    "Fill the formula column with the first formula candidate of the best hypothesis (default CHNOPS "
                    "ranges, golden rules, scored by the isotope envelope of its strongest ion).");
  command->add_option("--format", options->explain.format, "tsv (the default) or csv.")
      ->check(CLI::IsMember({"tsv", "csv"}).description(""))
      ->type_name("tsv|csv");
  AddJobsOption(*command, options->explain.jobs, true);
  // The columns and the decimals are spelled out by hand here; a change to SummaryColumns or to
  // the number formats in SummaryWork needs the same change in this text.
  command->footer(
      "Prints one row per spectrum read under the header file, index, title, rt, neutral_mass, ions, score, "
      "formula, compounds: the file as given (- for standard input), the spectrum's index in it (from 1), its "
      "title, its retention time in seconds, and of the best hypothesis of velmora-cli explain its neutral mass "
      "(6 decimals), the ions of its explained peaks (separated by blanks) and its score (4 decimals). The formula "
      "is empty without --formulas, compounds is empty. A spectrum without a hypothesis, or one that cannot be "
      "explained (its message on standard error), leaves those cells empty.\n\n"
      "Examples:\n"
      "  velmora-cli summary runs/*.mgf --mode positive > summary.tsv\n"
      "  velmora-cli summary run.mzML --mode negative --formulas --format csv\n\n" +
      ExitStatusHelp() +
      " Exit status 1 when some spectra or files were skipped (each named on standard error, the other files "
      "read); 2 when the only file, or every file, does not read.");
  return {command, [options](const RunContext&) { return RunSummary(*options); }};
}

}  // namespace velmora::cli
