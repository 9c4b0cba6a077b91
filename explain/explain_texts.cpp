#include "explain_texts.h"

#include "molecular_formula.h"

#include <QLocale>

#include <cmath>

namespace velmora::explain {
namespace {

Failure InField(const QString& field, const QString& reason, FailureKind kind = FailureKind::kInvalidInput) {
  return Failure{QStringLiteral("%1: %2").arg(field, reason), kind};
}

// Numbers are read in the C locale, a decimal point, as every file of the
// field writes them.
std::optional<double> Number(const QString& text) {
  bool read = false;
  const double value = QLocale::c().toDouble(text, &read);
  if (!read) return std::nullopt;
  return value;
}

// A mass or m/z above 0; none for an empty text. what names the quantity
// in the message of a number that is not above 0 ("a mass").
Expected<std::optional<double>> ReadPositive(const QString& text, const QString& field, const QString& what) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::optional<double>();
  const std::optional<double> value = Number(trimmed);
  if (!value) return InField(field, QStringLiteral("\"%1\" is not a positive number").arg(trimmed));
  if (!std::isfinite(*value) || *value <= 0)
    return InField(field, QStringLiteral("\"%1\" is not %2 above 0").arg(trimmed, what));
  return value;
}

// A whole number from lowest to highest; a highest of no meaning to the user
// (a mere guard) is left out of the message.
Expected<int> ReadWhole(const QString& text, const QString& field, int lowest, int highest, bool sayHighest) {
  const QString trimmed = text.trimmed();
  bool read = false;
  const int value = QLocale::c().toInt(trimmed, &read);
  if (read && value >= lowest && value <= highest) return value;
  if (!sayHighest)
    return InField(field, QStringLiteral("\"%1\" is not a whole number of %2 or more").arg(trimmed).arg(lowest));
  return InField(field,
                 QStringLiteral("\"%1\" is not a whole number from %2 to %3").arg(trimmed).arg(lowest).arg(highest));
}

Expected<std::optional<chemistry::Formula>> ReadKnownFormula(const QString& text, const QString& field) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::optional<chemistry::Formula>();
  Expected<chemistry::Formula> formula = chemistry::ParseFormula(trimmed);
  if (!formula) return InField(field, formula.message(), formula.failure().kind);
  if (formula->IsEmpty() || formula->HasNegativeCount())
    return InField(field, QStringLiteral("\"%1\" is not the formula of a molecule").arg(trimmed));
  return std::optional<chemistry::Formula>(std::move(*formula));
}

struct Known {
  std::optional<double> mass;
  std::optional<chemistry::Formula> formula;
};

// The known M by its mass or by its formula, at most one of them.
Expected<Known> ReadKnown(const ExplainTexts& texts, const ExplainFieldNames& names) {
  if (!texts.mass.trimmed().isEmpty() && !texts.formula.trimmed().isEmpty())
    return Failure{QStringLiteral("%1 and %2: give one of them, not both").arg(names.mass, names.formula)};
  Expected<std::optional<double>> mass = ReadPositive(texts.mass, names.mass, QStringLiteral("a mass"));
  if (!mass) return mass.failure();
  Expected<std::optional<chemistry::Formula>> formula = ReadKnownFormula(texts.formula, names.formula);
  if (!formula) return formula.failure();
  return Known{*mass, std::move(*formula)};
}

}  // namespace

void SetKnownMass(ExplainTexts& texts, const QString& text) {
  if (Number(text.trimmed())) {
    texts.mass = text;
    texts.formula.clear();
  } else {
    texts.formula = text;
    texts.mass.clear();
  }
}

Expected<double> ReadMinIntensity(const QString& text, const QString& field) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return ExplainRequest{}.minIntensityPercent;
  QString number = trimmed;
  if (number.endsWith(u'%')) number.chop(1);
  const std::optional<double> value = Number(number.trimmed());
  if (!value || !std::isfinite(*value) || *value < 0 || *value > 100)
    return InField(field, QStringLiteral("\"%1\" is not a percentage from 0 to 100").arg(trimmed));
  return *value;
}

Expected<std::optional<double>> ReadKnownMass(const ExplainTexts& texts, const ExplainFieldNames& names) {
  Expected<Known> known = ReadKnown(texts, names);
  if (!known) return known.failure();
  if (known->formula) return std::optional<double>(chemistry::MonoisotopicMass(*known->formula));
  return known->mass;
}

Expected<IonLimits> ReadIonLimits(const ExplainTexts& texts, const ExplainFieldNames& names) {
  Expected<int> charge = ReadWhole(texts.maxCharge, names.maxCharge, 1, chemistry::kMaxIonCharge, true);
  if (!charge) return charge.failure();
  Expected<int> multimer = ReadWhole(texts.maxMultimer, names.maxMultimer, 1, chemistry::kMaxIonMultimer, true);
  if (!multimer) return multimer.failure();
  return IonLimits{*charge, *multimer};
}

Expected<IonList> ReadIonListTexts(const ExplainTexts& texts, spectra::Polarity polarity, const IonLimits& limits,
                                   const ExplainFieldNames& names) {
  Expected<IonList> ions = IonList{};
  if (texts.ionListPath) {
    ions = LoadIonList(*texts.ionListPath, polarity, limits);
  } else if (!texts.ionListText.isEmpty()) {
    ions = ReadIonList(texts.ionListText, texts.ionListSource, polarity, limits);
  } else {
    ions = LimitIonList(DefaultIonList(polarity), limits);
  }
  if (!ions) return InField(names.ions, ions.message(), ions.failure().kind);
  if (ions->empty())
    return InField(names.ions,
                   QStringLiteral("no ion is left within charge %1 and multimer %2").arg(limits.maxCharge).arg(limits.maxMultimer),
                   FailureKind::kRefused);
  return ions;
}

Expected<ExplainRequest> ReadExplainRequest(const ExplainTexts& texts, spectra::Polarity polarity,
                                            const ExplainFieldNames& names) {
  ExplainRequest request;
  Expected<Known> known = ReadKnown(texts, names);
  if (!known) return known.failure();
  request.neutralMass = known->mass;
  request.formula = std::move(known->formula);
  Expected<IonLimits> limits = ReadIonLimits(texts, names);
  if (!limits) return limits.failure();
  Expected<IonList> ions = ReadIonListTexts(texts, polarity, *limits, names);
  if (!ions) return ions.failure();
  request.ions = std::move(*ions);
  request.maxCharge = limits->maxCharge;
  Expected<chemistry::Tolerance> tolerance = chemistry::ParseTolerance(texts.tolerance);
  if (!tolerance) return InField(names.tolerance, tolerance.message(), tolerance.failure().kind);
  request.tolerance = *tolerance;
  Expected<std::optional<double>> precursor = ReadPositive(texts.precursor, names.precursor, QStringLiteral("an m/z"));
  if (!precursor) return precursor.failure();
  request.precursorMz = *precursor;
  Expected<double> minimum = ReadMinIntensity(texts.minIntensity, names.minIntensity);
  if (!minimum) return minimum.failure();
  request.minIntensityPercent = *minimum;
  Expected<int> top = ReadWhole(texts.top, names.top, 1, kMostShownHypotheses, false);
  if (!top) return top.failure();
  request.top = *top;
  return request;
}

}  // namespace velmora::explain
