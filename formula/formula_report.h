#pragma once

// The candidate list as text: tab- or comma-separated rows under one header,
// or JSON, for the command line and for anything that saves the list.

#include "formula_search.h"
#include "spectrum_table.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <vector>

namespace velmora::formula {

using ReportFormat = spectra::TableFormat;

// The columns, in order: rank, formula, mass, error_ppm, error_mda, rdbe,
// isotope_score, score. The isotope score is empty (null in JSON) when no
// envelope was given.
QStringList CandidateColumns();

// Columns that only some runs have, after the others: fragment_score and
// explained (the share of the fragment intensity, 3 decimals) with a
// product-ion spectrum, compounds (names joined by "; ") with a library.
struct CandidateExtras {
  bool fragments = false;
  bool compounds = false;
};
QStringList CandidateColumns(const CandidateExtras& extras);

// The header and one line per candidate (TSV, CSV), or the JSON document
// {"candidates": [...]} with `about` merged in, one line per line of text.
// Masses with 6 decimals, errors, RDBE and scores with 3 (RDBE with 1).
QStringList CandidateReport(const std::vector<FormulaCandidate>& candidates, ReportFormat format,
                            const QJsonObject& about = {}, const CandidateExtras& extras = {});

// The candidates as JSON objects with the columns as keys.
QJsonArray CandidatesJson(const std::vector<FormulaCandidate>& candidates, const CandidateExtras& extras = {});

}  // namespace velmora::formula
