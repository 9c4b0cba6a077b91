#include "observed_masses.h"

#include "conversions.h"
#include "message_texts.h"

#include <optional>

namespace velmora {

Expected<SearchInputs> ReadSearchInputs(QStringView adductIonText, QStringView chargeNumText,
                                        QStringView maxTypeText) {
  SearchInputs inputs;
  if (!adductIonText.isEmpty()) {
    inputs.text = adductIonText.toString();
    const QStringView text(inputs.text);
    qsizetype start = 0;
    while (true) {
      const qsizetype blank = text.indexOf(u' ', start);
      const QStringView piece = text.sliced(start, (blank < 0 ? text.size() : blank) - start);
      const std::optional<double> value = LeadingNumber(piece);
      if (!value) return Failure{NumberFailureMessage(QStringLiteral("txtAdductIon"), piece.toString())};
      inputs.pieces.push_back({start, *value});
      if (blank < 0) break;
      start = blank + 1;
    }
  }
  const std::optional<double> charge = LeadingNumber(chargeNumText);
  if (!charge) return Failure{NumberFailureMessage(QStringLiteral("txtChargeNum"), chargeNumText.toString())};
  inputs.chargeNumber = *charge;
  const std::optional<double> typeLimit = LeadingNumber(maxTypeText);
  if (!typeLimit) return Failure{NumberFailureMessage(QStringLiteral("txtMaxType"), maxTypeText.toString())};
  inputs.typeLimit = *typeLimit;
  return inputs;
}

namespace {

bool IsSeparator(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

}  // namespace

QString ObservedTextFromFile(QStringView fileText) {
  // The pieces of the box are what lies between single blanks, so the texts
  // joined by one blank each are read as exactly these pieces.
  QString text;
  text.reserve(fileText.size());
  qsizetype at = 0;
  const qsizetype size = fileText.size();
  while (at < size) {
    while (at < size && IsSeparator(fileText[at])) ++at;
    const qsizetype start = at;
    while (at < size && !IsSeparator(fileText[at])) ++at;
    if (at == start) break;
    if (!text.isEmpty()) text += u' ';
    text += fileText.sliced(start, at - start);
  }
  return text;
}

}  // namespace velmora
