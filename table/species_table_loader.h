#pragma once

// Loading the user's species table of one ion mode: positive.txt or
// negative.txt in the program folder, five TAB-separated fields a line
// (name, charge, lowest count, highest count, nominal mass), "#" in the very
// first column for a comment. The program only ever reads these files.

#include "expected.h"
#include "species_table.h"

#include <QString>
#include <QStringView>

namespace velmora {

// "positive.txt" or "negative.txt".
QString SpeciesTableFileName(IonMode mode);

// WithTrailingSeparator(programFolder) followed by the mode's file name.
QString SpeciesTablePath(IonMode mode, const QString& programFolder);

// The refusal when the molecule's mass comes out as 0: it asks for a valid
// quasi-molecular ion.
QString InvalidParentIonMessage();

// True when the failure is that refusal rather than a fault of the file or
// of a number, so that a caller can tell "the user's input" from "the table".
bool IsInvalidParentIonRefusal(const Failure& failure);

// Row 0 is the molecule M: charge 0, lowest count 1, highest count from
// maxMText, mass from parentIonText minus 1 (positive) or plus 1 (negative),
// each read by LeadingNumber and rounded half to even. Rows 1 to n are the
// data lines of the mode's file in file order.
//
// Fails with the refusal above for a molecule mass of 0, and with a message
// naming the file, line, field or box and the offending text for a file that
// cannot be read or holds no line, a data line without five fields (an empty
// one included), a number outside -32768..32767, or more than 32766 data
// lines.
Expected<SpeciesTable> LoadSpeciesTable(IonMode mode, const QString& programFolder, QStringView maxMText,
                                        QStringView parentIonText);

// The same for a table file given by its path (the command line may name
// one); the mode still decides the molecule's mass.
Expected<SpeciesTable> LoadSpeciesTableFile(IonMode mode, const QString& path, QStringView maxMText,
                                            QStringView parentIonText);

}  // namespace velmora
