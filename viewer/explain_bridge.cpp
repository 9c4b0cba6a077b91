#include "explain_bridge.h"

#include "element_ranges.h"
#include "explain_texts.h"
#include "explainer.h"
#include "explanation_report.h"
#include "formula_candidates.h"
#include "ion_list.h"
#include "ion_species.h"
#include "product_ions.h"
#include "spectrum_processing.h"

#include <QDateTime>
#include <QFileInfo>

#include <mutex>

namespace velmora::viewer {

struct SpectrumRequest {
  spectra::Polarity polarity = spectra::Polarity::kPositive;
  explain::ExplainRequest engine;
  QString libraryFile;  // empty: no library
};

namespace {

// The window's names of the explanation's fields: its boxes.
explain::ExplainFieldNames FieldNames() {
  const QString known = QStringLiteral("Known M");
  return {QStringLiteral("Tolerance"),         known,
          known,                               QStringLiteral("Precursor"),
          QStringLiteral("Max charge"),        QStringLiteral("Max multimer"),
          QStringLiteral("Minimum intensity"), QStringLiteral("Top"),
          QStringLiteral("Ion list")};
}

// The texts of the boxes, as the command line's options would give them.
explain::ExplainTexts Texts(const ViewerSettings& settings) {
  explain::ExplainTexts texts;
  texts.tolerance = settings.tolerance;
  explain::SetKnownMass(texts, settings.knownMass);
  texts.maxCharge = QString::number(settings.maxCharge);
  texts.maxMultimer = QString::number(settings.maxMultimer);
  texts.minIntensity = settings.minIntensity;
  if (!settings.ionListText.isEmpty()) {
    texts.ionListText = settings.ionListText;
    texts.ionListSource = settings.ionListFile.isEmpty() ? QStringLiteral("ion list") : settings.ionListFile;
  }
  return texts;
}

}  // namespace

const Expected<formula::Decomposer>& SharedDecomposer() {
  // C++ makes the initialisation of a local static safe across threads.
  static const Expected<formula::Decomposer> decomposer = [] {
    Expected<formula::ElementRanges> ranges = formula::ParseElementRanges(formula::kDefaultElementRanges);
    if (!ranges) return Expected<formula::Decomposer>(ranges.failure());
    return formula::Decomposer::Create(std::move(ranges).value());
  }();
  return decomposer;
}

Expected<std::shared_ptr<const compounds::CompoundLibrary>> CachedCompoundLibrary(const QString& path) {
  struct Kept {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    std::shared_ptr<const compounds::CompoundLibrary> library;
  };
  static std::mutex guard;
  static Kept kept;
  const QFileInfo file(path);
  const qint64 size = file.size();
  const QDateTime modified = file.lastModified();
  {
    const std::lock_guard<std::mutex> lock(guard);
    if (kept.library && kept.path == path && kept.size == size && kept.modified == modified) return kept.library;
  }
  Expected<compounds::CompoundLibrary> read = compounds::LoadCompoundLibrary(path);
  if (!read) return Failure{QStringLiteral("Compound library: %1").arg(read.message()), read.failure().kind};
  auto library = std::make_shared<const compounds::CompoundLibrary>(std::move(read).value());
  const std::lock_guard<std::mutex> lock(guard);
  kept = {path, size, modified, library};
  return library;
}

Expected<std::optional<double>> ReadKnownMass(const QString& text) {
  explain::ExplainTexts texts;
  explain::SetKnownMass(texts, text);
  return explain::ReadKnownMass(texts, FieldNames());
}

Expected<std::shared_ptr<const SpectrumRequest>> ReadRequest(const ViewerSettings& settings,
                                                            const spectra::Spectrum& spectrum, const QString& place) {
  auto request = std::make_shared<SpectrumRequest>();
  Expected<spectra::Polarity> polarity = ChosenPolarity(settings.mode, spectrum, place);
  if (!polarity) return polarity.failure();
  request->polarity = *polarity;
  Expected<explain::ExplainRequest> engine = explain::ReadExplainRequest(Texts(settings), *polarity, FieldNames());
  if (!engine) return engine.failure();
  request->engine = std::move(*engine);
  request->libraryFile = settings.libraryFile;
  return std::shared_ptr<const SpectrumRequest>(std::move(request));
}

Expected<Answer> ExplainSpectrum(spectra::Spectrum spectrum, const QString& spectrumName,
                                 const SpectrumRequest& request) {
  const Expected<formula::Decomposer>& decomposer = SharedDecomposer();
  if (!decomposer) return decomposer.failure();
  std::shared_ptr<const compounds::CompoundLibrary> library;
  if (!request.libraryFile.isEmpty()) {
    auto cached = CachedCompoundLibrary(request.libraryFile);
    if (!cached) return cached.failure();
    library = std::move(cached).value();
  }
  // As the command line does: a product-ion scan by its precursor and its
  // fragments, and a spectrum of the other polarity or an MS2 one without a
  // precursor refused.
  fragments::ProductIonSettings productIons;
  productIons.keptCandidates = kFormulaCandidatesShown;
  auto answer = fragments::ExplainWithFragments(spectrum, request.engine, request.polarity, *decomposer, productIons);
  if (!answer) return Failure{QStringLiteral("%1: %2").arg(spectrumName, answer.message()), answer.failure().kind};
  if (library) {
    for (explain::Hypothesis& hypothesis : answer->explanation.hypotheses)
      hypothesis.compounds = library->NamesNear(hypothesis.neutralMass, request.engine.tolerance);
  }
  const explain::ExplainRequest& engine = request.engine;
  const explain::Explanation& found = answer->explanation;

  Answer explanation;
  explanation.spectrumName = spectrumName;
  explanation.spectrum = std::move(spectrum);
  // The table and the plot show the peaks the engine used (those above the
  // minimum intensity), which its rows count in.
  explanation.spectrum.peaks = found.peaks;
  if (found.missingPrecursor) explanation.missingPrecursor = static_cast<int>(*found.missingPrecursor);
  explanation.compoundsNamed = library != nullptr;
  for (const explain::Hypothesis& reading : found.hypotheses) {
    AnswerHypothesis hypothesis;
    hypothesis.rank = reading.rank;
    hypothesis.neutralMass = reading.neutralMass;
    hypothesis.score = reading.score;
    hypothesis.peaksExplained = reading.explainedPeaks;
    hypothesis.compounds = reading.compounds;
    for (const explain::PeakRow& row : reading.rows) {
      const explain::IonEntry& ion = engine.ions[row.ion];
      hypothesis.annotations.push_back({static_cast<int>(row.peak), ion.notation, ion.species.charge, row.isotope,
                                        row.theoreticalMz, row.errorPpm, row.errorMilliDalton});
      if (row.isotope == 0 && !hypothesis.ions.contains(ion.notation)) hypothesis.ions << ion.notation;
    }
    for (const explain::FragmentRow& row : reading.fragments) {
      PeakAnnotation fragment{static_cast<int>(row.peak), QString(), row.charge, row.isotope,
                              row.theoreticalMz, row.errorPpm, row.errorMilliDalton};
      fragment.fragment = row.formula;
      fragment.loss = row.loss;
      hypothesis.annotations.push_back(std::move(fragment));
    }
    explanation.hypotheses.push_back(std::move(hypothesis));
  }
  explanation.engine = std::make_shared<const EngineAnswer>(
      EngineAnswer{engine, std::move(answer->explanation), answer->productIons, std::move(answer->candidates)});
  return explanation;
}

std::vector<IonLineCheck> CheckIonList(const QString& text, spectra::Polarity polarity,
                                       std::optional<double> knownMass) {
  std::vector<IonLineCheck> checks;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    IonLineCheck check;
    check.line = static_cast<int>(i) + 1;
    QString line = lines[i];
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    if (hash >= 0) line.truncate(hash);
    line = line.trimmed();
    if (line.isEmpty()) {
      checks.push_back(check);
      continue;
    }
    // Each line read as a list of its own, by the reader the explanation
    // uses, so the dialog says exactly what the explanation will say.
    Expected<explain::IonList> entries = explain::ReadIonList(
        line, QStringLiteral("line %1").arg(check.line), polarity, explain::IonLimits{});
    if (!entries) {
      check.ok = false;
      check.message = entries.message();
    } else if (entries->size() == 1) {
      check.ion = entries->front().notation;
      if (knownMass) check.mz = chemistry::IonMz(entries->front().species, *knownMass);
    } else {
      check.ion = QStringLiteral("%1 ions").arg(entries->size());
    }
    checks.push_back(check);
  }
  return checks;
}

QString AnswerReportText(const Answer& explanation, bool csv) {
  const auto format = csv ? explain::ReportFormat::kCsv : explain::ReportFormat::kTsv;
  QStringList lines{explain::ReportHeader(format, explanation.compoundsNamed)};
  if (explanation.engine)
    lines += explain::ReportRows(explanation.spectrumName, explanation.engine->answer, explanation.engine->request.ions,
                                 format, explanation.compoundsNamed);
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString DefaultIonListText(spectra::Polarity polarity) { return explain::DefaultIonListText(polarity); }

}  // namespace velmora::viewer
