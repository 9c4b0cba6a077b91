#include "explain_bridge.h"

#include "explainer.h"
#include "explanation_report.h"
#include "ion_list.h"
#include "ion_species.h"
#include "molecular_formula.h"
#include "spectrum_processing.h"
#include "tolerance.h"

#include <QLocale>

#include <cmath>

namespace velmora::viewer {

struct ExplainRequest {
  spectra::Polarity polarity = spectra::Polarity::kPositive;
  explain::IonLimits limits;
  explain::ExplainRequest engine;
};

namespace {

Failure InField(const QString& field, const Failure& failure) {
  return Failure{QStringLiteral("%1: %2").arg(field, failure.message), failure.kind};
}

}  // namespace

namespace {

// The known M as a number, or as a formula (which also gives the engine its
// isotope pattern); neither for an empty text.
struct KnownMass {
  std::optional<double> mass;
  std::optional<chemistry::Formula> formula;
};

Expected<KnownMass> ReadKnown(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return KnownMass{};
  bool number = false;
  const double mass = QLocale::c().toDouble(trimmed, &number);
  if (number) {
    if (!std::isfinite(mass) || mass <= 0)
      return Failure{QStringLiteral("Known M: \"%1\" is not a mass above 0").arg(trimmed)};
    return KnownMass{mass, std::nullopt};
  }
  Expected<chemistry::Formula> formula = chemistry::ParseFormula(trimmed);
  if (!formula) return InField(QStringLiteral("Known M"), formula.failure());
  if (formula->IsEmpty() || formula->HasNegativeCount())
    return Failure{QStringLiteral("Known M: \"%1\" is not the formula of a molecule").arg(trimmed)};
  return KnownMass{chemistry::MonoisotopicMass(*formula), *formula};
}

}  // namespace

Expected<std::optional<double>> ReadKnownMass(const QString& text) {
  Expected<KnownMass> known = ReadKnown(text);
  if (!known) return known.failure();
  return known->mass;
}

Expected<std::shared_ptr<const ExplainRequest>> ReadRequest(const ViewerSettings& settings,
                                                           const spectra::Spectrum& spectrum, const QString& place) {
  auto request = std::make_shared<ExplainRequest>();
  Expected<spectra::Polarity> polarity = ChosenPolarity(settings.mode, spectrum, place);
  if (!polarity) return polarity.failure();
  request->polarity = *polarity;
  explain::ExplainRequest& engine = request->engine;
  Expected<chemistry::Tolerance> tolerance = chemistry::ParseTolerance(settings.tolerance);
  if (!tolerance) return InField(QStringLiteral("Tolerance"), tolerance.failure());
  engine.tolerance = *tolerance;
  Expected<KnownMass> known = ReadKnown(settings.knownMass);
  if (!known) return known.failure();
  engine.neutralMass = known->mass;
  engine.formula = known->formula;
  Expected<double> minimum = ParseMinIntensity(settings.minIntensity);
  if (!minimum) return minimum.failure();
  engine.minIntensityPercent = *minimum;
  request->limits.maxCharge = settings.maxCharge;
  request->limits.maxMultimer = settings.maxMultimer;
  engine.maxCharge = settings.maxCharge;
  if (settings.ionListText.isEmpty()) {
    engine.ions = explain::LimitIonList(explain::DefaultIonList(request->polarity), request->limits);
  } else {
    const QString source = settings.ionListFile.isEmpty() ? QStringLiteral("ion list") : settings.ionListFile;
    Expected<explain::IonList> ions =
        explain::ReadIonList(settings.ionListText, source, request->polarity, request->limits);
    if (!ions) return InField(QStringLiteral("Ion list"), ions.failure());
    engine.ions = std::move(ions).value();
  }
  if (engine.ions.empty())
    return Failure{QStringLiteral("Ion list: no ion is left within charge %1 and multimer %2")
                       .arg(settings.maxCharge)
                       .arg(settings.maxMultimer),
                   FailureKind::kRefused};
  return std::shared_ptr<const ExplainRequest>(std::move(request));
}

Expected<Answer> ExplainSpectrum(spectra::Spectrum spectrum, const QString& spectrumName,
                                      const ExplainRequest& request) {
  explain::ExplainRequest engine = request.engine;
  // A product-ion scan is explained by its precursor, as the command line does.
  if (spectrum.msLevel >= 2 && spectrum.precursorMz) {
    engine.precursorMz = spectrum.precursorMz;
    engine.precursorCharge = spectrum.precursorCharge;
  }
  Expected<explain::Explanation> answer = explain::Explain(spectrum.peaks, engine);
  if (!answer) return Failure{QStringLiteral("%1: %2").arg(spectrumName, answer.message()), answer.failure().kind};

  Answer explanation;
  explanation.spectrumName = spectrumName;
  explanation.spectrum = std::move(spectrum);
  // The table and the plot show the peaks the engine used (those above the
  // minimum intensity), which its rows count in.
  explanation.spectrum.peaks = answer->peaks;
  for (const explain::Hypothesis& found : answer->hypotheses) {
    AnswerHypothesis hypothesis;
    hypothesis.rank = found.rank;
    hypothesis.neutralMass = found.neutralMass;
    hypothesis.score = found.score;
    hypothesis.peaksExplained = found.explainedPeaks;
    for (const explain::PeakRow& row : found.rows) {
      const explain::IonEntry& ion = engine.ions[row.ion];
      hypothesis.annotations.push_back({static_cast<int>(row.peak), ion.notation, ion.species.charge, row.isotope,
                                        row.theoreticalMz, row.errorPpm, row.errorMilliDalton});
      if (row.isotope == 0 && !hypothesis.ions.contains(ion.notation)) hypothesis.ions << ion.notation;
    }
    explanation.hypotheses.push_back(std::move(hypothesis));
  }
  explanation.engine = std::make_shared<const EngineAnswer>(EngineAnswer{std::move(engine), std::move(answer).value()});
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
  QStringList lines{explain::ReportHeader(format)};
  if (explanation.engine)
    lines += explain::ReportRows(explanation.spectrumName, explanation.engine->answer, explanation.engine->request.ions,
                                 format);
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString DefaultIonListText(spectra::Polarity polarity) { return explain::DefaultIonListText(polarity); }

}  // namespace velmora::viewer
