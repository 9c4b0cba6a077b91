/*
 * Matches each group's neutral mass against the library, one group after another.
 */
#include "group_compounds.h"

namespace velmora::groups {

std::vector<QStringList> GroupCompounds(const compounds::CompoundLibrary& library, const Grouping& grouping,
                                        const chemistry::Tolerance& tolerance) {
  std::vector<QStringList> names;
  names.reserve(grouping.groups.size());
  for (const IonGroup& group : grouping.groups) {
    // A group without M still adds an empty list, so list g keeps belonging to group g.
    names.push_back(group.neutralMass ? library.NamesNear(*group.neutralMass, tolerance) : QStringList());
  }
  return names;
}

}  // namespace velmora::groups
