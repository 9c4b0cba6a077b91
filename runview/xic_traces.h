#pragma once

// What the XIC plot draws for a group: each member feature's monoisotopic
// trace, labelled with its ion, its m/z and how alike its profile is to the
// main ion's.

#include "feature.h"
#include "ion_groups.h"
#include "ion_list.h"

#include <QString>

#include <utility>
#include <vector>

namespace velmora::runview {

struct XicTrace {
  QString label;                                  // the legend's text
  std::vector<std::pair<double, double>> points;  // rt, intensity
  double apex = 0;                                // the height a scaled trace is divided by
};

// One trace a member, in the group's feature order: "[M+Na]+ 217.0696
// r=0.987", the main ion "[M+H]+ 195.0877 main"; a member of no ion is
// named by its feature id.
std::vector<XicTrace> GroupTraces(const std::vector<features::Feature>& features, const groups::IonGroup& group,
                                  const explain::IonList& ions);

}  // namespace velmora::runview
