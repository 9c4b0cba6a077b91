#pragma once

// The composition search as plainly as it can be written: one recursion
// level per row, every composition of the whole box of counts completed,
// the observed-mass text split again at every composition and the other
// boxes read again at every piece. Slow on purpose; the tests check the
// real search against it and the benchmark measures the gap.

#include "species_table.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace velmora::testing {

struct ReferenceOutcome {
  QByteArray resultFile;  // the bytes of 1.txt
  QString output;         // the text appended to the output box
  std::int64_t resultCount = 0;
  std::int64_t compositions = 0;  // complete compositions tested
};

ReferenceOutcome ReferenceSearch(const SpeciesTable& table, const QString& adductIonText,
                                 const QString& chargeNumText, const QString& maxTypeText);

}  // namespace velmora::testing
