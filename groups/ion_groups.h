#pragma once

// The ions of one molecule among the features of a run: the links between
// co-eluting features resolved into groups, each one neutral mass M with one
// ion per feature and each feature in one group.
//
// A candidate group is seeded by every reading of a feature as an ion that
// some link gives (feature f as ion i of M); its members are f and every
// feature linked to f as ion i with a mass of that M, one feature per ion
// (the best contribution kept). Its score is
//
//   score = ln prior(seed) + sum over the other members m of
//           [ kExplained + ln prior(m) - (3 e_m)^2 / 2 - kShape (1 - r_m)
//             - kMultimer (when m and the seed differ in molecules and
//                          the one of more molecules is the higher) ]
//
// with e_m the difference of m's M from the seed's in units of the allowed
// difference (so an error at the edge of the tolerance costs 4.5, as at
// three standard deviations), r_m the correlation of m's profile with the
// seed's, kExplained the worth of a feature explained and kShape the weight
// of the shape. A member that would add nothing (a rare ion at the edge of
// the tolerance) is left out. The candidates are taken best first; a
// feature taken by one group leaves the others, which are scored again
// without it; so co-eluting compounds of different M stay apart unless one
// compound's ions explain the other's better. A feature no group took is a
// group of one as the likeliest ion (the highest prior) of its charge, its
// score that prior's logarithm; its M is left empty only when no ion of the
// list has its charge.

#include "coelution.h"
#include "feature.h"
#include "ion_links.h"
#include "ion_list.h"
#include "tolerance.h"

#include <optional>
#include <vector>

namespace velmora::groups {

// Every setting of the grouping with its default and meaning.
struct GroupSettings {
  // How far a feature's m/z may lie from its ion's: what a calibrated
  // instrument holds for a trace's mean m/z.
  chemistry::Tolerance tolerance{5, chemistry::Tolerance::Unit::kPpm};
  CoelutionSettings coelution;
  double explained = 5.0;  // kExplained: outweighs the rarest ion's prior (ln 0.01 = -4.6)
  double shape = 5.0;      // kShape: a correlation of 0.8 costs 1
  // kMultimer: a dimer above its monomer is rare, so a reading that needs
  // one loses to an otherwise equal one that does not.
  double multimerAbove = 0.5;
};

struct GroupMember {
  int feature = 0;  // index in the feature list
  int ion = -1;     // index in the ion list; -1 when no ion fits
};

struct IonGroup {
  int id = 0;  // from 1, in the order of each group's first feature
  std::optional<double> neutralMass;
  std::vector<GroupMember> members;  // in feature order
  int main = 0;      // the member of the highest apex: the group's main ion
  double score = 0;
  double rt = 0;     // the main ion's apex, seconds
};

// Another reading of a feature that some link gave and the groups did not take.
struct IonAlternative {
  int ion = 0;
  double neutralMass = 0;
  std::vector<int> partners;  // the linked features, indexes in the feature list
  double score = 0;           // the candidate group's when it was last scored
};

struct Grouping {
  std::vector<IonLink> links;   // every link found
  std::vector<IonGroup> groups;
  std::vector<int> groupOf;     // per feature: the index of its group
  std::vector<std::vector<IonAlternative>> alternatives;  // per feature
};

Grouping GroupIons(const std::vector<features::Feature>& features, const explain::IonList& ions,
                   const GroupSettings& settings = {});

// Writes group, ion and neutralMass into the features of the grouping.
void LabelFeatures(std::vector<features::Feature>& features, const Grouping& grouping, const explain::IonList& ions);

// The links of a grouping that hold inside its groups with the ions taken:
// what an ion-identity network draws.
std::vector<IonLink> GroupLinks(const Grouping& grouping);

}  // namespace velmora::groups
