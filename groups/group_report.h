#pragma once

// The reports of the ion groups, one writer for the command line and the
// run window alike:
//
//   groups    one row per group under the header
//               group neutral_mass rt ions features score formula
//             (TAB or comma): M with 6 decimals (empty when the group has
//             none), the main ion's apex in seconds with 2, the members'
//             ions and feature ids in feature order joined by ";", the score
//             with 4, the top formula candidate (empty without one); with a
//             compound library one more column, compounds: the names of the
//             known compounds of the group's M joined by "; ". JSON holds
//             the same with each member's m/z, ion and the readings its
//             links gave that the groups did not take, the formula
//             candidates, the compounds (with a library) and the links.
//   edges     the links inside the groups, as the CSV that molecular
//             networking tools import for ion identity:
//               ID1,ID2,EdgeType,Score,Annotation
//             the two feature ids, "MS1 annotation", the correlation of the
//             profiles (4 decimals) and "[M+H]+ [M+Na]+ dm/z=21.9819".
//   mgf       one MS1 spectrum per group for formula and structure tools:
//             the features' m/z and apex heights with their isotope traces,
//             PEPMASS the main ion's m/z, CHARGE, ION its notation,
//             RTINSECONDS its apex and FEATURE_ID its feature.

#include "file_name.h"
#include "spectrum_table.h"
#include "feature.h"
#include "formula_search.h"
#include "ion_groups.h"
#include "ion_list.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace velmora::groups {

using spectra::TableFormat;
using ReportFormat = spectra::TableFormat;  // the name the run window knows it by

// What every report reads: the features with their ids, their grouping,
// the ion list it used and each group's formula candidates (one list per
// group, or none at all without formulas).
struct GroupReport {
  const std::vector<features::Feature>& features;
  const Grouping& grouping;
  const explain::IonList& ions;
  const std::vector<std::vector<formula::FormulaCandidate>>& formulas;
  // The known compounds of each group (GroupCompounds) when a library was
  // given; none adds no compounds column.
  const std::vector<QStringList>* compounds = nullptr;
};

QString GroupsHeader(TableFormat format, bool compounds = false);  // TSV or CSV
QStringList GroupRows(const GroupReport& report, TableFormat format);
QJsonObject GroupsJson(const GroupReport& report);
// The whole file of a format, header and line ends included.
QString GroupsText(const GroupReport& report, TableFormat format);

QString EdgesHeader();
QStringList EdgeRows(const GroupReport& report);
QString EdgesText(const GroupReport& report);

QString GroupMgf(const GroupReport& report);

// Writes a report whole through a temporary file (core/file_replacement),
// so a failed write leaves the old file as it was; "-" is standard output.
Expected<void> WriteReportFile(const FileName& name, const QString& text);

}  // namespace velmora::groups
