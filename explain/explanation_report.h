#pragma once

// The answer of an explanation as tables and JSON. The table has one row
// per explained peak of each shown hypothesis, hypotheses in rank order,
// under the header
//
//   spectrum rank neutral_mass score peak_mz intensity ion charge isotope
//   theoretical_mz error_ppm error_mda fragment_formula loss [compounds]
//   [formula formula_score]
//
// separated by TAB (TSV) or comma (CSV, fields quoted where needed).
// Masses have 6 decimals, errors 2, scores 4; the ion is its canonical
// notation, the charge signed, the isotope 0 for the monoisotopic peak and
// k for the +k peak. A fragment row of a product-ion spectrum has no ion,
// its fragment formula and the listed losses that lead to it; ion rows leave
// both empty. The intensity of a precursor that is no peak is empty (null).
// The compounds column, with a library, names the known compounds of the
// hypothesis's M, joined by "; "; the formula and formula_score columns,
// with formula candidates, give the hypothesis's candidates best first and
// their scores (3 decimals), each joined by "; ". JSON holds the same nested by spectrum and hypothesis,
// with the alternatives and the unexplained peaks.

#include "explainer.h"
#include "ion_list.h"
#include "spectrum.h"
#include "spectrum_table.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace velmora::explain {

using ReportFormat = spectra::TableFormat;

// The header line of a table format.
QString ReportHeader(ReportFormat format, bool compounds = false, bool formulas = false);

// What the spectrum column says: its title, or "FILE:INDEX" without one.
QString SpectrumLabel(const QString& file, const spectra::Spectrum& spectrum);

// The table rows of one spectrum's explanation (TSV or CSV).
QStringList ReportRows(const QString& label, const Explanation& explanation, const IonList& ions,
                       ReportFormat format, bool compounds = false, bool formulas = false);

// One spectrum's entry of the JSON answer.
QJsonObject ReportJson(const QString& label, const spectra::Spectrum& spectrum, const Explanation& explanation,
                       const IonList& ions, bool compounds = false);

// The forward table of an ion list for a neutral mass: ion, charge, m/z and
// prior for each ion, in list order.
QStringList IonTable(const IonList& ions, double neutralMass, ReportFormat format);

}  // namespace velmora::explain
