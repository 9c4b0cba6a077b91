#include "xic_traces.h"

#include "coelution.h"

namespace velmora::runview {

std::vector<XicTrace> GroupTraces(const std::vector<features::Feature>& features, const groups::IonGroup& group,
                                  const explain::IonList& ions) {
  std::vector<XicTrace> traces;
  if (group.members.empty()) return traces;
  const features::Feature& main = features.at(static_cast<std::size_t>(group.members.at(static_cast<std::size_t>(group.main)).feature));
  for (std::size_t m = 0; m < group.members.size(); ++m) {
    const groups::GroupMember& member = group.members[m];
    const features::Feature& feature = features.at(static_cast<std::size_t>(member.feature));
    XicTrace trace;
    const QString ion = member.ion >= 0 && member.ion < static_cast<int>(ions.size())
                            ? ions[static_cast<std::size_t>(member.ion)].notation
                            : QStringLiteral("feature %1").arg(feature.id);
    const QString shape = static_cast<int>(m) == group.main
                              ? QStringLiteral("main")
                              : QStringLiteral("r=%1").arg(groups::Compare(main, feature).correlation, 0, 'f', 3);
    trace.label = QStringLiteral("%1 %2 %3").arg(ion, QString::number(feature.mz, 'f', 4), shape);
    for (const features::TracePoint& point : feature.profile) trace.points.emplace_back(point.rt, point.intensity);
    trace.apex = feature.intensity;
    traces.push_back(std::move(trace));
  }
  return traces;
}

}  // namespace velmora::runview
