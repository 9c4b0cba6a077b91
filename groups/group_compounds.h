#pragma once

// The known compounds that each group's neutral mass may be: the names of
// a library whose masses lie within the grouping's tolerance of the group's
// M, closest first.

#include "compound_library.h"
#include "ion_groups.h"
#include "tolerance.h"

#include <QStringList>

#include <vector>

namespace velmora::groups {

// One list per group, in the grouping's order; empty for a group without M.
std::vector<QStringList> GroupCompounds(const compounds::CompoundLibrary& library, const Grouping& grouping,
                                        const chemistry::Tolerance& tolerance);

}  // namespace velmora::groups
