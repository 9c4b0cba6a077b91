// velmora-cli formula: the elemental formulas that explain a neutral mass or
// an ion's m/z, filtered by the chemical rules, scored by the isotope
// envelope of a spectrum when one is given, best first.

#include "candidate_fragments.h"
#include "compound_library.h"
#include "element_ranges.h"
#include "formula_report.h"
#include "formula_search.h"
#include "hypothesis_formulas.h"
#include "ion_species.h"
#include "jobs_option.h"
#include "ordered_work.h"
#include "spectrum_reading.h"
#include "subcommands.h"
#include "text_files.h"
#include "tolerance.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace velmora::cli {
namespace {

using formula::ReportFormat;

struct FormulaOptions {
  std::optional<std::string> mass;
  std::optional<std::string> mz;
  std::optional<std::string> ion;
  std::string tolerance = chemistry::ToleranceText(chemistry::Tolerance{}).toStdString();
  std::string elements = QString::fromUtf16(formula::kDefaultElementRanges).toStdString();
  std::string rules = "golden";
  std::optional<std::string> spectrum;
  std::optional<std::string> spectrumIndex;
  std::string top = std::to_string(formula::FormulaQuery{}.top);
  std::string format = "tsv";
  std::optional<std::string> ms2;
  std::optional<std::string> ms2Spectrum;
  std::optional<std::string> losses;
  std::optional<std::string> library;
  std::optional<std::string> massesFile;
  std::string jobs;
};

// A fault of one option, said with the option's name in front.
CommandOutcome OptionFault(const char* option, const QString& fault) {
  return Refusal(QStringLiteral("%1: %2").arg(QLatin1String(option), fault));
}

std::optional<double> PositiveNumber(const std::string& argument) {
  bool read = false;
  const double value = QLocale::c().toDouble(ArgumentText(argument).trimmed(), &read);
  if (!read || !std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

std::optional<int> WholeNumber(const std::string& argument, int lowest) {
  bool read = false;
  const int value = QLocale::c().toInt(ArgumentText(argument).trimmed(), &read);
  if (!read || value < lowest) return std::nullopt;
  return value;
}

// A search for every candidate (--top 0) whose window holds more than are
// listed whole, said with the options that narrow it.
QString TooManyCandidates(const QString& where) {
  return QStringLiteral("--top: 0 lists every candidate, at most %1, and more formulas lie in the window%2: give "
                        "--top N for the best N, a smaller --tolerance or narrower --elements")
      .arg(formula::FormulaQuery::kMostAllCandidates)
      .arg(where);
}

// The fault of a failed search: the window too full to list whole, or the
// option of the observed value.
CommandOutcome SearchFault(const char* observedOption, const Failure& failure) {
  if (failure.kind == FailureKind::kRefused) return Refusal(TooManyCandidates({}));
  return OptionFault(observedOption, failure.message);
}

// The masses of a masses file: the texts as written, one after another in
// UTF-8, and their values, so that the memory stays near the file's size
// however short the masses are.
struct ListedMasses {
  QByteArray texts;
  std::vector<qsizetype> ends;  // where each text ends in texts
  std::vector<double> values;

  std::size_t size() const { return values.size(); }
  QString Text(std::size_t i) const {
    const qsizetype start = i == 0 ? 0 : ends[i - 1];
    return QString::fromUtf8(texts.constData() + start, ends[i] - start);
  }
};

// The masses of the file, every one read before any is searched; the
// failure names the file and the first text that is no mass.
Expected<ListedMasses> ReadListedMasses(const QString& path) {
  const auto text = ReadLocalTextFile(path);
  if (!text) return text.failure();
  ListedMasses masses;
  std::optional<Failure> fault;
  const QStringView all(*text);
  // The texts between the matches of the blanks, as a split at them gives them.
  const auto take = [&](qsizetype from, qsizetype to) {
    if (fault || to <= from) return;
    const QStringView word = all.sliced(from, to - from);
    bool read = false;
    const double value = QLocale::c().toDouble(word, &read);
    if (!read || !std::isfinite(value) || value <= 0) {
      fault = Failure{QStringLiteral("%1: \"%2\" (mass %3) is not a positive number")
                          .arg(TextSourceName(path), word.left(40).toString())
                          .arg(masses.size() + 1)};
      return;
    }
    masses.texts += word.toUtf8();
    masses.ends.push_back(masses.texts.size());
    masses.values.push_back(value);
  };
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  qsizetype at = 0;
  for (QRegularExpressionMatchIterator gaps = blanks.globalMatch(all); gaps.hasNext() && !fault;) {
    const QRegularExpressionMatch gap = gaps.next();
    take(at, gap.capturedStart());
    at = gap.capturedEnd();
  }
  take(at, all.size());
  if (fault) return *fault;
  if (masses.size() == 0) return Failure{QStringLiteral("%1 holds no mass").arg(TextSourceName(path))};
  masses.texts.squeeze();
  masses.ends.shrink_to_fit();
  masses.values.shrink_to_fit();
  return masses;
}

// What every mass of a masses file is searched with.
struct ListedSearch {
  const formula::Decomposer& decomposer;
  formula::FormulaQuery query;  // all but the observed value
  ReportFormat format;
  QJsonObject about;            // all but the observed value
  formula::CandidateExtras extras;
  const std::optional<compounds::CompoundLibrary>& library;
};

// The rows of one mass as UTF-8: each candidate's row after the mass as
// written, or the mass alone in a row of empty cells when none fits; in
// JSON the mass's document, after the comma that ends the one before it.
// The query was checked on the first mass: what it refuses then does not
// hang on the mass, but a window too full to list whole does.
Expected<QByteArray> ListedRows(const ListedSearch& search, const QString& massText, double mass) {
  formula::FormulaQuery query = search.query;
  query.observed = mass;
  auto candidates = formula::FindFormulas(search.decomposer, query);
  if (!candidates && candidates.failure().kind == FailureKind::kRefused) return candidates.failure();
  std::vector<formula::FormulaCandidate> found = candidates ? std::move(*candidates) : std::vector<formula::FormulaCandidate>{};
  if (search.library) {
    for (formula::FormulaCandidate& candidate : found) {
      chemistry::Formula molecule;
      const auto& ranges = search.decomposer.ranges();
      for (std::size_t i = 0; i < ranges.size(); ++i) molecule.Add(ranges[i].element->symbol, candidate.counts[i]);
      candidate.compounds = search.library->NamesOf(molecule, query.tolerance);
    }
  }
  QByteArray rows;
  if (search.format == ReportFormat::kJson) {
    QJsonObject about = search.about;
    about[u"query"] = massText;
    about[u"observed"] = mass;
    rows += ",\n";
    const QStringList lines = formula::CandidateReport(found, search.format, about, search.extras);
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i) rows += '\n';
      rows += "    " + lines[i].toUtf8();
    }
    return rows;
  }
  const char separator = search.format == ReportFormat::kTsv ? '\t' : ',';
  const QByteArray start = massText.toUtf8() + separator;
  const QStringList lines = formula::CandidateReport(found, search.format, {}, search.extras);
  if (lines.size() <= 1) {
    rows += massText.toUtf8();
    rows += QByteArray(formula::CandidateColumns(search.extras).size(), separator);
    rows += '\n';
    return rows;
  }
  for (qsizetype i = 1; i < lines.size(); ++i) rows += start + lines[i].toUtf8() + '\n';
  return rows;
}

// Masses go to the workers a few at a time: one search takes a tenth of a
// millisecond or more.
constexpr std::size_t kMassBatch = 16;

// Fails, naming the first mass whose search failed; the output then holds
// part of the rows and is not to be shown.
Expected<void> SearchListedMasses(const ListedSearch& search, const ListedMasses& masses, int jobs,
                                  HeldOutput& output) {
  using Batch = std::pair<std::size_t, std::size_t>;  // the masses from, to
  const char separator = search.format == ReportFormat::kCsv ? ',' : '\t';
  if (search.format == ReportFormat::kJson) {
    output.AddUtf8Line("[");
  } else {
    output.AddUtf8Line(QStringLiteral("query%1%2")
                           .arg(QLatin1Char(separator))
                           .arg(formula::CandidateColumns(search.extras).join(QLatin1Char(separator)))
                           .toUtf8());
  }
  bool first = true;
  std::optional<Failure> failed;
  OrderedWork<Batch, Expected<QByteArray>> workers(
      jobs,
      [&](Batch batch) -> Expected<QByteArray> {
        QByteArray rows;
        for (std::size_t i = batch.first; i < batch.second; ++i) {
          const QString text = masses.Text(i);
          auto mass = ListedRows(search, text, masses.values[i]);
          if (!mass)
            return Failure{QStringLiteral(" of mass %1 (\"%2\")").arg(i + 1).arg(text.left(40)),
                           mass.failure().kind};
          rows += *mass;
        }
        return rows;
      },
      [&](const Expected<QByteArray>& rows) {
        if (failed) return;
        if (!rows) {
          failed = rows.failure();
          return;
        }
        // The first JSON document has no comma before it.
        output.AddUtf8Lines(first && search.format == ReportFormat::kJson ? QByteArrayView(*rows).sliced(2)
                                                                         : QByteArrayView(*rows));
        first = false;
      });
  for (std::size_t from = 0; from < masses.size() && !failed; from += kMassBatch)
    workers.Submit(Batch{from, std::min(masses.size(), from + kMassBatch)});
  workers.Finish();
  if (failed) return *failed;
  if (search.format == ReportFormat::kJson) output.AddUtf8Lines("\n]\n");
  return {};
}

CommandOutcome RunFormula(const FormulaOptions& options) {
  if (options.massesFile) {
    for (const auto& [given, name] : {std::pair{options.mass.has_value(), "--mass"}, {options.mz.has_value(), "--mz"},
                                      {options.spectrum.has_value(), "--spectrum"}, {options.ms2.has_value(), "--ms2"}})
      if (given)
        return OptionFault("--masses-file", QStringLiteral("and %1: give one of them, not both").arg(QLatin1String(name)));
  }
  if (options.mass && options.mz) return Refusal(QStringLiteral("--mass and --mz: give one of them, not both"));
  if (!options.mass && !options.mz && !options.ms2 && !options.massesFile)
    return Refusal(QStringLiteral("--mass, --mz or --masses-file is needed"));
  if (options.mz && !options.ion) return OptionFault("--mz", QStringLiteral("needs --ion, the ion whose m/z it is"));
  if (options.ms2 && options.mass)
    return OptionFault("--ms2", QStringLiteral("needs --ion: the fragments are parts of the precursor ion"));
  if (options.ms2 && !options.ion)
    return OptionFault("--ms2", QStringLiteral("needs --ion, the ion of the precursor"));
  if (options.ms2Spectrum && !options.ms2) return OptionFault("--ms2-spectrum", QStringLiteral("goes with --ms2"));
  if (options.losses && !options.ms2) return OptionFault("--losses", QStringLiteral("goes with --ms2"));
  // The isotope envelope's spectrum kept its name when product-ion spectra
  // came; an index or a title meant for the --ms2 file is said to be none.
  if (options.ms2 && options.spectrum && !NamesStandardInput(*options.spectrum) &&
      !QFileInfo::exists(ArgumentPath(*options.spectrum)))
    return OptionFault("--spectrum", QStringLiteral("\"%1\" is no file: --spectrum is the spectrum of the isotope "
                                                    "envelope; the spectrum of the --ms2 file is chosen with "
                                                    "--ms2-spectrum")
                                         .arg(ArgumentText(*options.spectrum)));
  if (options.mass && options.ion) {
    return OptionFault("--ion", QStringLiteral("goes with --mz; --mass is already the neutral mass"));
  }
  if (options.spectrum && options.mass) {
    return OptionFault("--spectrum", QStringLiteral("needs --mz and --ion: the envelope is found at the ion's m/z"));
  }
  if (options.spectrumIndex && !options.spectrum) {
    return OptionFault("--spectrum-index", QStringLiteral("goes with --spectrum"));
  }

  // The product-ion spectrum, whose precursor is the m/z when --mz is not given.
  std::optional<spectra::Spectrum> product;
  if (options.ms2) {
    const spectra::SpectrumSelector which = options.ms2Spectrum
                                                ? spectra::SpectrumSelector::FromText(ArgumentText(*options.ms2Spectrum))
                                                : spectra::SpectrumSelector{1, {}};
    auto read = spectra::ReadSpectrum(ArgumentPath(*options.ms2), which);
    if (!read) return OptionFault("--ms2", read.message());
    product = std::move(*read);
    if (!options.mz && !product->precursorMz) {
      return OptionFault("--ms2", QStringLiteral("%1 gives no precursor m/z; give --mz")
                                      .arg(spectra::SpectrumPlace(ArgumentPath(*options.ms2), product->index,
                                                                  product->title)));
    }
  }

  formula::FormulaQuery query;
  const char* observedOption = options.mass ? "--mass" : "--mz";
  if (options.mass || options.mz) {
    const std::string& observedText = options.mass ? *options.mass : *options.mz;
    const std::optional<double> observed = PositiveNumber(observedText);
    if (!observed) {
      return OptionFault(observedOption, QStringLiteral("\"%1\" is not a positive number").arg(ArgumentText(observedText)));
    }
    query.observed = *observed;
  } else if (product) {
    observedOption = "--ms2";
    query.observed = *product->precursorMz;
  }
  if (options.ion) {
    auto ion = chemistry::ParseIonSpecies(ArgumentText(*options.ion));
    if (!ion) return OptionFault("--ion", ion.message());
    query.ion = *ion;
  }
  const auto tolerance = chemistry::ParseTolerance(ArgumentText(options.tolerance));
  if (!tolerance) return OptionFault("--tolerance", tolerance.message());
  query.tolerance = *tolerance;
  auto ranges = formula::ParseElementRanges(ArgumentText(options.elements));
  if (!ranges) return OptionFault("--elements", ranges.message());
  // The parser has held --rules and --format to their words.
  query.rules = options.rules == "none"      ? formula::RuleSet::None()
                : options.rules == "valence" ? formula::RuleSet::Valence()
                                             : formula::RuleSet::Golden();
  const std::optional<int> top = WholeNumber(options.top, 0);
  if (!top) {
    return OptionFault("--top", QStringLiteral("\"%1\" is not a whole number of 0 or more").arg(ArgumentText(options.top)));
  }
  query.top = *top;
  const ReportFormat format = options.format == "csv"    ? ReportFormat::kCsv
                              : options.format == "json" ? ReportFormat::kJson
                                                         : ReportFormat::kTsv;

  QJsonObject about;
  about[u"observed"] = query.observed;
  about[u"ion"] = query.ion ? QJsonValue(chemistry::IonNotation(*query.ion)) : QJsonValue();
  about[u"tolerance"] = chemistry::ToleranceText(query.tolerance);
  about[u"elements"] = formula::ElementRangesText(*ranges);
  about[u"rules"] = QString::fromStdString(options.rules);

  if (options.spectrum) {
    spectra::SpectrumSelector which;
    which.index = 1;
    if (options.spectrumIndex) {
      which.index = WholeNumber(*options.spectrumIndex, 1);
      if (!which.index) {
        return OptionFault("--spectrum-index", QStringLiteral("\"%1\" is not a whole number of 1 or more")
                                                   .arg(ArgumentText(*options.spectrumIndex)));
      }
    }
    const QString path = ArgumentPath(*options.spectrum);
    const auto spectrum = spectra::ReadSpectrum(path, which);
    if (!spectrum) return OptionFault("--spectrum", spectrum.message());
    const formula::Envelope envelope =
        formula::SpectrumEnvelope(spectrum->peaks, query.observed, query.ion->charge, query.tolerance);
    if (envelope.empty()) {
      return OptionFault("--spectrum", QStringLiteral("%1: no peak within %2 of m/z %3")
                                           .arg(spectra::SpectrumPlace(path, spectrum->index, spectrum->title),
                                                chemistry::ToleranceText(query.tolerance),
                                                QString::number(query.observed, 'f', 4)));
    }
    // A lone peak says nothing of the pattern, as in an explanation.
    if (envelope.size() >= 2) query.envelope = envelope;
    about[u"spectrum"] = spectra::SpectrumPlace(path, spectrum->index, spectrum->title);
    about[u"envelope_peaks"] = static_cast<int>(envelope.size());
  }

  std::optional<fragments::LossList> losses;
  if (options.losses) {
    auto loaded = fragments::LoadLossList(ArgumentPath(*options.losses));
    if (!loaded) return OptionFault("--losses", loaded.message());
    losses = std::move(*loaded);
  }
  std::optional<compounds::CompoundLibrary> library;
  if (options.library) {
    auto loaded = compounds::LoadCompoundLibrary(ArgumentPath(*options.library));
    if (!loaded) return OptionFault("--library", loaded.message());
    library = std::move(*loaded);
  }

  const auto decomposer = formula::Decomposer::Create(*ranges);
  if (!decomposer) return OptionFault("--elements", decomposer.message());
  if (options.massesFile) {
    const auto jobs = JobsOption(options.jobs, false);
    if (!jobs) return Refusal(jobs.message());
    const auto masses = ReadListedMasses(ArgumentPath(*options.massesFile));
    if (!masses) return OptionFault("--masses-file", masses.message());
    formula::CandidateExtras extras;
    extras.compounds = library.has_value();
    about.remove(u"observed");
    query.observed = masses->values.front();
    if (const auto checked = formula::FindFormulas(*decomposer, query);
        !checked && checked.failure().kind != FailureKind::kRefused)
      return OptionFault("--masses-file", checked.message());
    const ListedSearch search{*decomposer, query, format, about, extras, library};
    CommandOutcome outcome;
    if (const auto searched = SearchListedMasses(search, *masses, *jobs, outcome.output); !searched)
      return Refusal(TooManyCandidates(searched.message()));
    return outcome;
  }
  // With fragments every candidate is weighed by them before the best are kept.
  formula::CandidateExtras extras;
  std::optional<fragments::ProductIonSpectrum> productIons;
  const fragments::FragmentSettings fragmentSettings{query.tolerance, 3};
  fragments::FragmentCache fragmentReading(false);  // every candidate's precursor is another
  if (product) {
    productIons = fragments::ProductIonSpectrum{product->peaks, query.observed, *query.ion};
    query.alsoScore = [&](formula::FormulaCandidate& candidate) {
      fragments::AddFragmentScore(candidate, *ranges, *productIons, losses ? *losses : fragments::ShippedLosses(),
                                  fragmentSettings, &fragmentReading);
    };
    extras.fragments = true;
    about[u"ms2"] = spectra::SpectrumPlace(ArgumentPath(*options.ms2), product->index, product->title);
  }
  auto candidates = formula::FindFormulas(*decomposer, query);
  if (!candidates) return SearchFault(observedOption, candidates.failure());
  if (library) {
    extras.compounds = true;
    for (formula::FormulaCandidate& candidate : *candidates) {
      chemistry::Formula molecule;
      for (std::size_t i = 0; i < ranges->size(); ++i) molecule.Add((*ranges)[i].element->symbol, candidate.counts[i]);
      candidate.compounds = library->NamesOf(molecule, query.tolerance);
    }
  }
  CommandOutcome outcome;
  for (const QString& line : formula::CandidateReport(*candidates, format, about, extras)) outcome.AddOutputLine(line);
  return outcome;
}

}  // namespace

Subcommand AddFormulaCommand(CLI::App& parent) {
  auto options = std::make_shared<FormulaOptions>();
  CLI::App* command = parent.add_subcommand(
      "formula", "The elemental formulas of a neutral mass or of an ion's m/z, best first.");
  command->add_option("--mass", options->mass, "The neutral monoisotopic mass M.")->type_name("M");
  command->add_option("--mz", options->mz, "The observed m/z of an ion; needs --ion.")->type_name("MZ");
  command->add_option("--ion", options->ion, "The ion of --mz in bracket notation, e.g. \"[M+H]+\", \"[M-H]-\".")
      ->type_name("ION");
  command
      ->add_option("--tolerance", options->tolerance,
                   QStringLiteral("How far the theoretical value may lie from the observed: %1 (the default), 0.005Da, "
                                  "2mDa. With --mz the ppm are of the m/z.")
                       .arg(QString::fromStdString(options->tolerance))
                       .toStdString())
      ->type_name("T");
  command->add_option("--elements", options->elements,
                      "Element ranges, default " + options->elements + "; any element, e.g. C0-60H0-120N0-10O0-20Cl0-5Br0-3.")
      ->type_name("RANGES");
  command->add_option("--rules", options->rules,
                      "golden (the default: RDBE, LEWIS, SENIOR, element ratios and HNOPS checks of Kind and Fiehn "
                      "2007), valence (RDBE, LEWIS and SENIOR only) or none (no filter at all).")
      ->check(OneOf({"golden", "valence", "none"}))
      ->type_name("golden|valence|none");
  command->add_option("--spectrum", options->spectrum,
                      "A spectrum file (MGF, MSP, MassBank, peak list, mzML, mzXML) whose isotope envelope at --mz "
                      "scores the candidates; - for standard input.")
      ->type_name(kFileTypeName);
  command->add_option("--spectrum-index", options->spectrumIndex, "Which spectrum of the file, counting from 1 (default 1).")
      ->type_name("N");
  command
      ->add_option("--top", options->top,
                   "How many candidates to print (default " + FormulaOptions{}.top + ", 0 for all of them, at most " +
                       std::to_string(formula::FormulaQuery::kMostAllCandidates) + ").")
      ->type_name("N");
  command->add_option("--ms2", options->ms2,
                      "A product-ion spectrum of the ion (MGF, MSP, MassBank, peak list, mzML, mzXML): every candidate is "
                      "scored by the fragment intensity its subformulas and listed losses explain; its precursor is "
                      "the m/z when --mz is not given. Needs --ion.")
      ->type_name(kFileTypeName);
  command->add_option("--ms2-spectrum", options->ms2Spectrum,
                      "Which spectrum of the --ms2 file: its index (counting from 1, the default 1) or its title.")
      ->type_name("SPECTRUM");
  command->add_option("--losses", options->losses,
                      "With --ms2, the neutral losses the fragments are read by: one formula a line, \"include default\" "
                      "for the shipped list.")
      ->type_name(kFileTypeName);
  command->add_option("--library", options->library,
                      "Known compounds (TSV or CSV of name and formula or mass, or MSP or MassBank records): the "
                      "compounds column names those of each candidate's formula.")
      ->type_name(kFileTypeName);
  command->add_option("--masses-file", options->massesFile,
                      "Many masses at once, from this file (- for standard input): its texts between blanks, tabs and "
                      "line ends, each a neutral mass, or with --ion an m/z of that ion. Every row begins with the "
                      "column query, the mass as written; a mass that no formula fits has a row of empty cells.")
      ->type_name(kFileTypeName);
  AddJobsOption(*command, options->jobs, false);
  command->add_option("--format", options->format, "tsv (the default), csv or json.")
      ->check(OneOf({"tsv", "csv", "json"}))
      ->type_name("tsv|csv|json");
  command->footer(
      "Prints one line per candidate under the header rank, formula, mass, error_ppm, error_mda, rdbe, "
      "isotope_score, score. The formula is in Hill notation, the mass its neutral monoisotopic mass, errors "
      "observed - theoretical; the isotope score is empty without --spectrum. The score adds the mass error "
      "(-(error/s)^2/2, s a third of the tolerance) and the isotope score (0 for a perfect match, less for every "
      "deviation); equal scores take consecutive ranks, smaller error first. With --ms2 the columns fragment_score "
      "and explained follow and the score adds the fragment score, -10*(1 - explained) - 3*(explained - chained): "
      "explained the share of the fragment intensity whose peaks have a subformula of the candidate's ion (each "
      "weighed by 1 - (error/tolerance)^2/2), chained the share read by chains of listed losses. With --library the "
      "column compounds follows, names joined by \"; \".\n\nExamples:\n"
      "  velmora-cli formula --mz 195.0877 --ion \"[M+H]+\"\n"
      "  velmora-cli formula --mass 180.0634 --tolerance 2ppm --elements C0-20H0-40O0-10 --format json\n"
      "  velmora-cli formula --ms2 mellein.txt --ion \"[M+H]+\" --tolerance 10ppm\n"
      "  velmora-cli formula --masses-file masses.txt --ion \"[M+H]+\" --top 3 --jobs 8\n\n" +
      ExitStatusHelp());
  return {command, [options](const RunContext&) { return RunFormula(*options); }};
}

}  // namespace velmora::cli
