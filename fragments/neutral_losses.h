#pragma once

// The neutral molecules that fragment ions are read as losing from their
// precursor: the shipped list (fragments/losses/neutral_losses.txt, compiled
// in) and lists of one's own, one formula a line, "#" comments, and
// "include default" to add the shipped ones.

#include "expected.h"
#include "molecular_formula.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace velmora::fragments {

extern const char* const kShippedLosses;

struct NeutralLoss {
  QString name;            // as written in the list ("H2O", "HCOOH")
  chemistry::Formula formula;
  double mass = 0;         // monoisotopic
};

using LossList = std::vector<NeutralLoss>;

// Reads a list; `source` names it in messages ("losses.txt:4: ..."). Refused:
// a text that is no formula, a formula without atoms or with a negative
// count, a loss given twice.
Expected<LossList> ReadLossList(QStringView text, const QString& source);

// The shipped list.
const LossList& ShippedLosses();

// Reads the list file at path ("-": standard input).
Expected<LossList> LoadLossList(const QString& path);

}  // namespace velmora::fragments
