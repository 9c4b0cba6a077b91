/*
 * Writes one GroupReport as a table, JSON, an edge list or MGF spectra. The Rows functions build
 * single lines, and the Text functions put the header above them and end each line; GroupsText
 * turns to GroupsJson for JSON instead. Members, links and partners refer to features by index,
 * and the writers look up the feature's id before it goes out. The formula and compound lists are
 * matched to groups by position, so they must be in the grouping's order.
 */
#include "group_report.h"

#include "formula_report.h"
#include "text_files.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace velmora::groups {
namespace {

using spectra::FixedDecimals;
using spectra::JoinCells;
using spectra::ReportCell;
using spectra::RoundedDecimals;

// Up to 10 significant digits without padding zeros: 1e6 becomes "1000000". Heights from 1e10 on
// take an exponent.
QString Height(double value) { return QString::number(value, 'g', 10); }

QString IonOf(const GroupReport& report, int ion) { return ion >= 0 ? report.ions[ion].notation : QString(); }

// The null pointer keeps "no list for this group" apart from a list without candidates: the JSON
// leaves the field out for the first and writes an empty array for the second.
const std::vector<formula::FormulaCandidate>* FormulasOf(const GroupReport& report, std::size_t group) {
  return group < report.formulas.size() ? &report.formulas[group] : nullptr;
}

QStringList CompoundsOf(const GroupReport& report, std::size_t group) {
  return report.compounds && group < report.compounds->size() ? (*report.compounds)[group] : QStringList();
}

// The number comes before the sign: 1 gives "1+", -2 gives "2-". Zero gives an empty text.
QString ChargeText(int charge) {
  if (charge == 0) return {};
  return QString::number(std::abs(charge)) + (charge < 0 ? u'-' : u'+');
}

}  // namespace

// The names must stay in the order in which GroupRows fills its fields, with compounds last
// because that column may be absent.
QString GroupsHeader(TableFormat format, bool compounds) {
  QStringList names{u"group"_qs, u"neutral_mass"_qs, u"rt"_qs, u"ions"_qs, u"features"_qs, u"score"_qs, u"formula"_qs};
  if (compounds) names.push_back(u"compounds"_qs);
  return JoinCells(names, format);
}

QStringList GroupRows(const GroupReport& report, TableFormat format) {
  QStringList rows;
  const std::vector<IonGroup>& groups = report.grouping.groups;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const IonGroup& group = groups[g];
    QStringList ionTexts, ids;
    for (const GroupMember& m : group.members) {
      // A member without an ion adds an empty text, so the ions and the ids stay in step:
      // "[M+H]+;;[M+K]+" beside "1;2;3".
      ionTexts.push_back(IonOf(report, m.ion));
      ids.push_back(QString::number(report.features[m.feature].id));
    }
    const auto* formulas = FormulasOf(report, g);
    const QString formula = formulas && !formulas->empty() ? formulas->front().formula : QString();
    QStringList fields{QString::number(group.id), group.neutralMass ? FixedDecimals(*group.neutralMass, 6) : QString(),
                       FixedDecimals(group.rt, 2), ReportCell(ionTexts.join(u';'), format), ids.join(u';'),
                       FixedDecimals(group.score, 4), ReportCell(formula, format)};
    // The column depends on whether the report has compounds, as in the header, and not on whether
    // this group has a match; a group without one gets an empty cell.
    if (report.compounds) fields.push_back(ReportCell(CompoundsOf(report, g).join(u"; "), format));
    rows.push_back(JoinCells(fields, format));
  }
  return rows;
}

QJsonObject GroupsJson(const GroupReport& report) {
  QJsonArray groups;
  const Grouping& grouping = report.grouping;
  for (std::size_t g = 0; g < grouping.groups.size(); ++g) {
    const IonGroup& group = grouping.groups[g];
    QJsonObject entry;
    entry[u"group"] = group.id;
    // Without M the key stays and holds null, so each group object has this field.
    entry[u"neutral_mass"] = group.neutralMass ? QJsonValue(RoundedDecimals(*group.neutralMass, 6)) : QJsonValue();
    entry[u"rt"] = RoundedDecimals(group.rt, 2);
    entry[u"score"] = RoundedDecimals(group.score, 4);
    // group.main counts within the members, not the features, so the feature is reached in two
    // steps. The group must have at least one member.
    entry[u"main_feature"] = report.features[group.members[group.main].feature].id;
    QJsonArray members;
    for (const GroupMember& m : group.members) {
      const features::Feature& feature = report.features[m.feature];
      QJsonObject member;
      member[u"feature"] = feature.id;
      member[u"mz"] = RoundedDecimals(feature.mz, 6);
      member[u"rt"] = RoundedDecimals(feature.rt, 2);
      member[u"intensity"] = feature.intensity;
      member[u"charge"] = feature.charge;
      member[u"ion"] = m.ion >= 0 ? QJsonValue(report.ions[m.ion].notation) : QJsonValue();
      QJsonArray alternatives;
      // The alternatives are indexed by feature, not by the member's place in the group.
      for (const IonAlternative& alternative : grouping.alternatives[m.feature]) {
        QJsonObject object;
        object[u"ion"] = report.ions[alternative.ion].notation;
        object[u"neutral_mass"] = RoundedDecimals(alternative.neutralMass, 6);
        QJsonArray partners;
        for (int p : alternative.partners) partners.push_back(report.features[p].id);
        object[u"partners"] = partners;
        object[u"score"] = RoundedDecimals(alternative.score, 4);
        alternatives.push_back(object);
      }
      member[u"alternatives"] = alternatives;
      members.push_back(member);
    }
    entry[u"members"] = members;
    if (const auto* formulas = FormulasOf(report, g)) entry[u"formulas"] = formula::CandidatesJson(*formulas);
    if (report.compounds) entry[u"compounds"] = QJsonArray::fromStringList(CompoundsOf(report, g));
    groups.push_back(entry);
  }
  QJsonArray links;
  for (const IonLink& link : grouping.links) {
    QJsonObject object;
    object[u"feature1"] = report.features[link.a].id;
    object[u"feature2"] = report.features[link.b].id;
    object[u"ion1"] = report.ions[link.ionA].notation;
    object[u"ion2"] = report.ions[link.ionB].notation;
    object[u"neutral_mass"] = RoundedDecimals(link.neutralMass, 6);
    object[u"error_ppm"] = RoundedDecimals(link.errorPpm, 2);
    object[u"correlation"] = RoundedDecimals(link.coelution.correlation, 4);
    object[u"apex_distance"] = RoundedDecimals(link.coelution.apexDistance, 2);
    // Lying in one group is not enough: both features must also have been given the ions this link
    // reads them as. If features 1 and 2 are grouped as [M+H]+ and [M+Na]+, a link reading them as
    // [M+Na]+ and [M+2Na-H]+ gets false. The members are searched only when the two groups agree.
    object[u"in_group"] = grouping.groupOf[link.a] == grouping.groupOf[link.b] &&
                          [&] {
                            for (const GroupMember& m : grouping.groups[grouping.groupOf[link.a]].members) {
                              if ((m.feature == link.a && m.ion != link.ionA) || (m.feature == link.b && m.ion != link.ionB))
                                return false;
                            }
                            return true;
                          }();
    links.push_back(object);
  }
  QJsonObject answer;
  answer[u"groups"] = groups;
  answer[u"links"] = links;
  return answer;
}

QString GroupsText(const GroupReport& report, TableFormat format) {
  if (format == TableFormat::kJson) {
    return QString::fromUtf8(QJsonDocument(GroupsJson(report)).toJson(QJsonDocument::Indented));
  }
  QString text = GroupsHeader(format, report.compounds != nullptr) + u'\n';
  for (const QString& row : GroupRows(report, format)) text += row + u'\n';
  return text;
}

QString EdgesHeader() { return QStringLiteral("ID1,ID2,EdgeType,Score,Annotation"); }

QStringList EdgeRows(const GroupReport& report) {
  QStringList rows;
  // GroupLinks narrows the links to those inside the groups, whereas GroupsJson lists all of
  // grouping.links and marks them with in_group.
  for (const IonLink& link : GroupLinks(report.grouping)) {
    const features::Feature& a = report.features[link.a];
    const features::Feature& b = report.features[link.b];
    // The three texts go in through one arg call, so a percent sign in a notation is not taken for
    // a place marker. The distance is signed, b minus a.
    const QString annotation = QStringLiteral("%1 %2 dm/z=%3")
                                   .arg(report.ions[link.ionA].notation, report.ions[link.ionB].notation,
                                        FixedDecimals(b.mz - a.mz, 4));
    rows.push_back(JoinCells({QString::number(a.id), QString::number(b.id), u"MS1 annotation"_qs,
                         FixedDecimals(link.coelution.correlation, 4), ReportCell(annotation, TableFormat::kCsv)},
                        TableFormat::kCsv));
  }
  return rows;
}

QString EdgesText(const GroupReport& report) {
  QString text = EdgesHeader() + u'\n';
  for (const QString& row : EdgeRows(report)) text += row + u'\n';
  return text;
}

QString GroupMgf(const GroupReport& report) {
  QString text;
  for (const IonGroup& group : report.grouping.groups) {
    const GroupMember& main = group.members[group.main];
    const features::Feature& feature = report.features[main.feature];
    text += u"BEGIN IONS\n"_qs;
    text += QStringLiteral("TITLE=group %1\n").arg(group.id);
    text += QStringLiteral("FEATURE_ID=%1\n").arg(feature.id);
    text += u"MSLEVEL=1\n"_qs;
    text += QStringLiteral("PEPMASS=%1\n").arg(FixedDecimals(feature.mz, 6));
    // The charge of the assigned ion comes before the one found for the feature. If there is
    // neither, the CHARGE line is left out, and ION is written only for an assigned ion.
    if (main.ion >= 0) {
      text += QStringLiteral("CHARGE=%1\n").arg(ChargeText(report.ions[main.ion].species.charge));
      text += QStringLiteral("ION=%1\n").arg(report.ions[main.ion].notation);
    } else if (feature.charge != 0) {
      text += QStringLiteral("CHARGE=%1\n").arg(ChargeText(feature.charge));
    }
    text += QStringLiteral("RTINSECONDS=%1\n").arg(FixedDecimals(group.rt, 2));
    // The spectrum at the apexes: each member's traces, sorted by m/z.
    std::vector<std::pair<double, double>> peaks;
    for (const GroupMember& m : group.members) {
      const features::Feature& f = report.features[m.feature];
      // A feature without isotope traces still gives one peak, its own m/z and intensity.
      if (f.isotopeMz.empty()) peaks.push_back({f.mz, f.intensity});
      for (std::size_t k = 0; k < f.isotopeMz.size() && k < f.isotopeHeights.size(); ++k) {
        // The first trace takes the feature's own m/z and intensity, so the main ion's peak has
        // the same m/z as PEPMASS.
        peaks.push_back({k == 0 ? f.mz : f.isotopeMz[k], k == 0 ? f.intensity : f.isotopeHeights[k]});
      }
    }
    // The members come in feature order and their traces may interleave, so the peaks are sorted
    // together; equal m/z are ordered by height.
    std::sort(peaks.begin(), peaks.end());
    for (const auto& [mz, height] : peaks) text += FixedDecimals(mz, 6) + u' ' + Height(height) + u'\n';
    text += u"END IONS\n\n"_qs;
  }
  return text;
}

Expected<void> WriteReportFile(const FileName& name, const QString& text) {
  ResultFileWriter writer(name);
  // A failed Open returns before any text is handed over; after that, the outcome is the one
  // Commit gives.
  if (auto opened = writer.Open(); !opened) return opened;
  writer.Write(text);
  return writer.Commit();
}

}  // namespace velmora::groups
