#pragma once

// The peak table written out: as CSV to a file and as TSV for the clipboard,
// with the columns of the command line's explanation, rows in the order the
// table shows them.

#include "answer_models.h"
#include "expected.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora::viewer {

// spectrum, rank, neutral_mass, score, peak_mz, intensity, ion, charge,
// isotope, theoretical_mz, error_ppm, error_mda, fragment_formula, loss, and
// compounds when a library named them.
QStringList ExportColumns(bool compounds = false);

// The cells of one row of the peak table; an unexplained peak has empty
// ion and error cells, a precursor that is no peak an empty intensity.
QStringList ExportCells(const PeakTableModel& model, int row);

enum class Separator { kComma, kTab };

// The header and the given rows of the model, each line ending in "\n".
QString PeakRowsText(const PeakTableModel& model, const std::vector<int>& rows, Separator separator);

// Writes the text in UTF-8 to the file whole or not at all, as every result
// is written (core/file_replacement.h): a failed write leaves what was there
// before.
Expected<void> WriteTextFile(const QString& path, const QString& text);

}  // namespace velmora::viewer
