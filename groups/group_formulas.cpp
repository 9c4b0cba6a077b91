/*
 * Turns each group of ions into a formula search and runs the searches in parallel. GroupQuery
 * chooses the ion whose m/z is decomposed and adds the other members that have an ion as further
 * evidence. GroupFormulas deals the groups out to threads through one shared counter and stores
 * each answer at its group's index. DefaultGroupFormulas builds the decomposer for the default
 * ranges and passes the request's tolerance and count on.
 */
#include "group_formulas.h"

#include "element_ranges.h"

#include <algorithm>
#include <thread>

namespace velmora::groups {
namespace {

formula::Envelope EnvelopeOf(const features::Feature& feature) {
  formula::Envelope envelope;
  // The shorter list sets the length: 3 m/z with 2 heights give 2 peaks.
  const std::size_t peaks = std::min(feature.isotopeMz.size(), feature.isotopeHeights.size());
  for (std::size_t k = 0; k < peaks; ++k) envelope.push_back({feature.isotopeMz[k], feature.isotopeHeights[k]});
  return envelope;
}

}  // namespace

std::optional<formula::FormulaQuery> GroupQuery(const IonGroup& group, const std::vector<features::Feature>& features,
                                                const explain::IonList& ions, const chemistry::Tolerance& tolerance) {
  if (!group.neutralMass || group.members.empty()) return std::nullopt;
  // This points into group.members, so the loop over the members below can skip the chosen one by
  // its address.
  const GroupMember* main = &group.members[group.main];
  // A negative index marks a member without an ion; it must not reach ions[].
  if (main->ion < 0) {
    const auto first = std::find_if(group.members.begin(), group.members.end(), [](const GroupMember& m) { return m.ion >= 0; });
    if (first == group.members.end()) return std::nullopt;
    main = &*first;
  }
  formula::FormulaQuery query;
  const features::Feature& feature = features[main->feature];
  query.observed = feature.mz;
  query.ion = ions[main->ion].species;
  query.tolerance = tolerance;
  if (formula::Envelope envelope = EnvelopeOf(feature); envelope.size() >= 2) query.envelope = std::move(envelope);
  for (const GroupMember& m : group.members) {
    if (&m == main || m.ion < 0) continue;
    formula::Envelope envelope = EnvelopeOf(features[m.feature]);
    // Every ion counts, so that a formula that cannot form it goes; an
    // envelope of one peak says nothing about the isotopes.
    if (envelope.size() < 2) envelope.clear();
    query.moreIons.push_back({ions[m.ion].species, std::move(envelope)});
  }
  return query;
}

std::vector<std::vector<formula::FormulaCandidate>> GroupFormulas(const formula::Decomposer& decomposer,
                                                                  const Grouping& grouping,
                                                                  const std::vector<features::Feature>& features,
                                                                  const explain::IonList& ions,
                                                                  const chemistry::Tolerance& tolerance, int top,
                                                                  const std::atomic<bool>* stop) {
  std::vector<std::vector<formula::FormulaCandidate>> answers(grouping.groups.size());
  if (top <= 0) return answers;
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic next++ gives each index to one thread, so no two threads write the same
    // answers[g]. The vector has its full size before the threads start, so the slots need no
    // lock.
    for (std::size_t g = next++; g < answers.size(); g = next++) {
      // The flag is read between groups; a search already begun runs to its end.
      if (stop && stop->load()) return;
      std::optional<formula::FormulaQuery> query = GroupQuery(grouping.groups[g], features, ions, tolerance);
      if (!query) continue;
      query->top = top;
      auto candidates = formula::FindFormulas(decomposer, *query);
      if (candidates) answers[g] = std::move(*candidates);
    }
  };
  // hardware_concurrency may return 0 when the count is unknown.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // One worker for every eight groups begun, up to the cores: 8 groups give 1, 9 give 2, 17 give
  // 3.
  const std::size_t workers = std::min<std::size_t>(cores, (answers.size() + 7) / 8);
  std::vector<std::thread> threads;
  // Counting starts at 1 because the calling thread does a share itself through work().
  for (std::size_t t = 1; t < workers; ++t) threads.emplace_back(work);
  work();
  // The threads use this function's locals by reference, so they must end before it returns.
  for (std::thread& thread : threads) thread.join();
  return answers;
}

std::vector<std::vector<formula::FormulaCandidate>> DefaultGroupFormulas(const Grouping& grouping,
                                                                         const std::vector<features::Feature>& features,
                                                                         const explain::IonList& ions,
                                                                         const GroupRequest& request,
                                                                         const std::atomic<bool>* stop) {
  // None asked, none listed: the reports then leave the formulas out.
  if (request.formulas <= 0) return {};
  const auto decomposer =
      formula::Decomposer::Create(*formula::ParseElementRanges(QStringView(formula::kDefaultElementRanges)));
  if (!decomposer) return {};
  return GroupFormulas(*decomposer, grouping, features, ions, request.settings.tolerance, request.formulas, stop);
}

}  // namespace velmora::groups
