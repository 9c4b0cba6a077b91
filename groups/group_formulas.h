#pragma once

// The elemental formula of a group's molecule: the candidates for the m/z
// of its main ion (or, when the main ion has none, of its first member with
// an ion), every member's isotope envelope scoring them (the feature's
// isotope traces, m/z and apex heights, when it has two or more), so that a
// potassium or chloride adduct's pattern counts beside the protonated one's.

#include "decomposer.h"
#include "feature.h"
#include "formula_search.h"
#include "group_settings.h"
#include "ion_groups.h"
#include "ion_list.h"

#include <atomic>
#include <optional>
#include <vector>

namespace velmora::groups {

// The query of a group, none for a group without M.
std::optional<formula::FormulaQuery> GroupQuery(const IonGroup& group, const std::vector<features::Feature>& features,
                                                const explain::IonList& ions, const chemistry::Tolerance& tolerance);

// The first `top` candidates of every group (none for a group without M),
// in group order. The groups are shared out over every core; the answer is
// the same as on one. A stop request leaves the rest empty.
std::vector<std::vector<formula::FormulaCandidate>> GroupFormulas(const formula::Decomposer& decomposer,
                                                                  const Grouping& grouping,
                                                                  const std::vector<features::Feature>& features,
                                                                  const explain::IonList& ions,
                                                                  const chemistry::Tolerance& tolerance, int top,
                                                                  const std::atomic<bool>* stop = nullptr);

// The candidates of every group within the default element ranges, as many
// as the request keeps and within its tolerance: the formula column of the
// groups table, the command line's and the run window's alike. None (an
// empty list) when the request keeps none.
std::vector<std::vector<formula::FormulaCandidate>> DefaultGroupFormulas(const Grouping& grouping,
                                                                         const std::vector<features::Feature>& features,
                                                                         const explain::IonList& ions,
                                                                         const GroupRequest& request,
                                                                         const std::atomic<bool>* stop = nullptr);

}  // namespace velmora::groups
