/*
 * Sorts detected features into groups of ions that share one neutral mass. Links between pairs of
 * features propose readings of a feature as an ion; each reading is a seed that gathers its linked
 * partners into a scored candidate. The best candidates claim their features first, and what
 * remains becomes groups of one. The result refers to features and ions by their index, so both
 * lists must keep their order for as long as it is used.
 */
#include "ion_groups.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <tuple>

namespace velmora::groups {
namespace {

// A link seen from one of its ends: the other feature and its ion.
struct Neighbour {
  int feature = 0;
  int ion = 0;
  // Signed as seen from the seed, so the two ends of a link hold opposite signs.
  double relativeError = 0;
  double correlation = 0;
};

// One feature read as one ion, with the partners that agree with this very reading. A feature with
// several possible ions has several seeds, of which at most one can win.
struct Seed {
  int feature = 0;
  int ion = 0;
  std::vector<Neighbour> neighbours;
};

struct Candidate {
  double score = 0;
  std::vector<GroupMember> members;  // the seed first
};

// Logarithms turn the product of the priors into a sum: a prior of 1 adds 0, one of 0.5 adds about
// -0.69.
double LogPrior(const explain::IonEntry& ion) { return std::log(ion.prior); }

double Contribution(const Seed& seed, const Neighbour& n, const std::vector<features::Feature>& features,
                    const explain::IonList& ions, const GroupSettings& settings) {
  const double error = 3 * n.relativeError;
  // The error term is that of a Gaussian where a relative error of 1 is three standard deviations
  // and costs 4.5. The shape term is zero at a correlation of 1 and grows as the profiles differ.
  double worth = settings.explained + LogPrior(ions[n.ion]) - error * error / 2 - settings.shape * (1 - n.correlation);
  // Of two ions of different molecule counts, the one of more molecules
  // is the weaker one as a rule.
  const int seedMolecules = ions[seed.ion].species.multimer;
  const int molecules = ions[n.ion].species.multimer;
  const double seedHeight = features[seed.feature].intensity;
  const double height = features[n.feature].intensity;
  // With a seed of one molecule at height 1e5, a partner of two molecules at 2e5 is marked down.
  // The second half is the same rule with the roles swapped; equal heights cost nothing.
  if ((molecules > seedMolecules && height > seedHeight) || (molecules < seedMolecules && height < seedHeight)) {
    worth -= settings.multimerAbove;
  }
  return worth;
}

// The seed's group among the features not yet taken.
Candidate Build(const Seed& seed, const std::vector<char>& taken, const std::vector<features::Feature>& features,
                const explain::IonList& ions, const GroupSettings& settings) {
  Candidate candidate;
  // No members tells the callers that the seed itself is gone.
  if (taken[seed.feature]) return candidate;
  candidate.members.push_back({seed.feature, seed.ion});
  candidate.score = LogPrior(ions[seed.ion]);
  std::vector<std::pair<double, const Neighbour*>> ranked;
  for (const Neighbour& n : seed.neighbours) {
    if (taken[n.feature]) continue;
    const double worth = Contribution(seed, n, features, ions, settings);
    // A partner must raise the score to be let in, so weak evidence never drags a group down.
    if (worth > 0) ranked.push_back({worth, &n});
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  std::vector<int> ionsUsed{seed.ion};
  for (const auto& [worth, n] : ranked) {
    const bool featureUsed = std::any_of(candidate.members.begin(), candidate.members.end(),
                                         [&](const GroupMember& m) { return m.feature == n->feature; });
    // Greedy from the best partner on: a group holds each feature once and each ion once. If two
    // features could both be the same ion with worths 2.0 and 1.5, only the first joins.
    if (featureUsed || std::find(ionsUsed.begin(), ionsUsed.end(), n->ion) != ionsUsed.end()) continue;
    candidate.members.push_back({n->feature, n->ion});
    ionsUsed.push_back(n->ion);
    candidate.score += worth;
  }
  return candidate;
}

// The m/z tolerance carried over to the neutral mass: it grows with the charge and shrinks with
// the molecule count. At 0.001, a doubly charged single molecule gives 0.002, a singly charged
// dimer 0.0005.
double Slack(const features::Feature& feature, const explain::IonEntry& ion, const chemistry::Tolerance& tolerance) {
  return tolerance.AbsoluteAt(feature.mz) * std::abs(ion.species.charge) / ion.species.multimer;
}

double ReadMass(const features::Feature& feature, const explain::IonEntry& ion) {
  return chemistry::NeutralMassOf(feature.mz, ion.species.multimer, ion.deltaMass, ion.species.charge);
}

IonGroup MakeGroup(std::vector<GroupMember> members, double score, const std::vector<features::Feature>& features,
                   const explain::IonList& ions, const chemistry::Tolerance& tolerance) {
  IonGroup group;
  std::sort(members.begin(), members.end(),
            [](const GroupMember& x, const GroupMember& y) { return x.feature < y.feature; });
  group.members = std::move(members);
  group.score = score;
  double weights = 0, sum = 0;
  for (std::size_t k = 0; k < group.members.size(); ++k) {
    const GroupMember& m = group.members[k];
    // Checked before the skip below, so a member without an ion can still be the main one. On
    // equal heights the earlier member stays.
    if (features[m.feature].intensity > features[group.members[group.main].feature].intensity) group.main = int(k);
    if (m.ion < 0) continue;
    const double slack = Slack(features[m.feature], ions[m.ion], tolerance);
    // Weighting by the inverse square lets the sharper readings count for more: slacks of 0.001
    // and 0.002 weigh 4 to 1. A slack of zero would divide by zero, so it gets weight 1.
    const double weight = slack > 0 ? 1 / (slack * slack) : 1;
    weights += weight;
    sum += weight * ReadMass(features[m.feature], ions[m.ion]);
  }
  // Without any member that has an ion, the mass stays unset.
  if (weights > 0) group.neutralMass = sum / weights;
  group.rt = features[group.members[group.main].feature].rt;
  return group;
}

}  // namespace

Grouping GroupIons(const std::vector<features::Feature>& features, const explain::IonList& ions,
                   const GroupSettings& settings) {
  Grouping grouping;
  const int count = static_cast<int>(features.size());
  grouping.links = FindIonLinks(features, ions, settings.tolerance, settings.coelution);

  // One seed per reading of a feature as an ion that a link gives.
  std::map<std::pair<int, int>, int> seedOf;
  std::vector<Seed> seeds;
  // The reference points into a growing vector and is good only until the next call, so it is used
  // at once and not kept.
  auto seedAt = [&](int feature, int ion) -> Seed& {
    const auto [it, added] = seedOf.try_emplace({feature, ion}, static_cast<int>(seeds.size()));
    if (added) seeds.push_back({feature, ion, {}});
    return seeds[it->second];
  };
  for (const IonLink& link : grouping.links) {
    seedAt(link.a, link.ionA).neighbours.push_back({link.b, link.ionB, link.relativeError, link.coelution.correlation});
    seedAt(link.b, link.ionB).neighbours.push_back({link.a, link.ionA, -link.relativeError, link.coelution.correlation});
  }

  // Best first, lazily: a popped candidate is built again among the
  // features still free and taken only when it kept its score.
  std::vector<char> taken(count, 0);
  std::vector<double> lastScore(seeds.size(), 0);
  using Entry = std::tuple<double, int>;  // score, then the lower seed index first
  // The queue puts the largest entry on top, so this says which of two ranks lower. Breaking ties
  // by seed index makes the result repeatable.
  auto worse = [](const Entry& x, const Entry& y) {
    if (std::get<0>(x) != std::get<0>(y)) return std::get<0>(x) < std::get<0>(y);
    return std::get<1>(x) > std::get<1>(y);
  };
  std::priority_queue<Entry, std::vector<Entry>, decltype(worse)> queue(worse);
  for (std::size_t s = 0; s < seeds.size(); ++s) {
    const Candidate candidate = Build(seeds[s], taken, features, ions, settings);
    lastScore[s] = candidate.score;
    if (candidate.members.size() >= 2) queue.push({candidate.score, static_cast<int>(s)});
  }
  std::vector<std::pair<std::vector<GroupMember>, double>> chosen;
  while (!queue.empty()) {
    // Copied out, since pop destroys the entry.
    const auto [score, s] = queue.top();
    queue.pop();
    Candidate candidate = Build(seeds[s], taken, features, ions, settings);
    lastScore[s] = candidate.score;
    if (candidate.members.size() < 2) continue;
    // Other groups took some of its partners: a seed queued at 7.2 that lost a partner worth 2.0
    // goes back at 5.2 and waits its turn. The small margin keeps rounding from sending it back.
    if (candidate.score < score - 1e-9) {
      queue.push({candidate.score, s});
      continue;
    }
    for (const GroupMember& m : candidate.members) taken[m.feature] = 1;
    chosen.push_back({std::move(candidate.members), candidate.score});
  }
  // The rest: groups of one as their likeliest ion.
  for (int f = 0; f < count; ++f) {
    if (taken[f]) continue;
    int best = -1;
    for (std::size_t k = 0; k < ions.size(); ++k) {
      // Of equal priors the ion earlier in the list wins. If no ion fits the charge, the index
      // stays -1 and the score is 0.
      if (ChargeFits(features[f].charge, ions[k]) && (best < 0 || ions[k].prior > ions[best].prior)) best = int(k);
    }
    chosen.push_back({{{f, best}}, best >= 0 ? LogPrior(ions[best]) : 0.0});
  }
  // Ordering by the lowest feature index makes the group ids follow the features, not the order of
  // choice. The members are still seed first here, hence the search for the minimum.
  std::sort(chosen.begin(), chosen.end(), [](const auto& x, const auto& y) {
    auto first = [](const std::vector<GroupMember>& m) {
      return std::min_element(m.begin(), m.end(), [](const GroupMember& p, const GroupMember& q) {
               return p.feature < q.feature;
             })->feature;
    };
    return first(x.first) < first(y.first);
  });

  grouping.groupOf.assign(count, -1);
  for (auto& [members, score] : chosen) {
    IonGroup group = MakeGroup(std::move(members), score, features, ions, settings.tolerance);
    group.id = static_cast<int>(grouping.groups.size()) + 1;
    // groupOf holds the position from 0, while the id counts from 1. The size is read before the
    // push, so it is the position the group is about to get.
    for (const GroupMember& m : group.members) grouping.groupOf[m.feature] = static_cast<int>(grouping.groups.size());
    grouping.groups.push_back(std::move(group));
  }

  // The readings the groups did not take, with the partners their links gave.
  grouping.alternatives.assign(count, {});
  for (std::size_t s = 0; s < seeds.size(); ++s) {
    const Seed& seed = seeds[s];
    const IonGroup& group = grouping.groups[grouping.groupOf[seed.feature]];
    const auto member = std::find_if(group.members.begin(), group.members.end(),
                                     [&](const GroupMember& m) { return m.feature == seed.feature; });
    if (member->ion == seed.ion) continue;
    IonAlternative alternative;
    alternative.ion = seed.ion;
    alternative.neutralMass = ReadMass(features[seed.feature], ions[seed.ion]);
    // All linked partners are listed, even those that ended up in other groups. One feature can be
    // linked under several ions, so duplicates are removed after sorting.
    for (const Neighbour& n : seed.neighbours) alternative.partners.push_back(n.feature);
    std::sort(alternative.partners.begin(), alternative.partners.end());
    alternative.partners.erase(std::unique(alternative.partners.begin(), alternative.partners.end()),
                               alternative.partners.end());
    alternative.score = lastScore[s];
    grouping.alternatives[seed.feature].push_back(std::move(alternative));
  }
  return grouping;
}

// The features must be in the order GroupIons saw, because members are found by index. A member
// without an ion has its notation and mass cleared, so labels from an earlier grouping do not
// linger.
void LabelFeatures(std::vector<features::Feature>& features, const Grouping& grouping, const explain::IonList& ions) {
  for (const IonGroup& group : grouping.groups) {
    for (const GroupMember& m : group.members) {
      if (m.feature < 0 || m.feature >= static_cast<int>(features.size())) continue;
      features::Feature& feature = features[m.feature];
      feature.group = group.id;
      feature.ion = m.ion >= 0 ? ions[m.ion].notation : QString();
      feature.neutralMass = m.ion >= 0 ? group.neutralMass : std::nullopt;
    }
  }
}

std::vector<IonLink> GroupLinks(const Grouping& grouping) {
  std::vector<IonLink> kept;
  for (const IonLink& link : grouping.links) {
    const int ga = grouping.groupOf[link.a];
    if (ga != grouping.groupOf[link.b]) continue;
    // -2 matches neither an ion's index nor the -1 of a member without one.
    int ionA = -2, ionB = -2;
    for (const GroupMember& m : grouping.groups[ga].members) {
      if (m.feature == link.a) ionA = m.ion;
      if (m.feature == link.b) ionB = m.ion;
    }
    // Sharing a group is not enough: the link must also read both features as the ions the group
    // chose. Links between two partners of the seed are kept on the same terms.
    if (ionA == link.ionA && ionB == link.ionB) kept.push_back(link);
  }
  return kept;
}

}  // namespace velmora::groups
