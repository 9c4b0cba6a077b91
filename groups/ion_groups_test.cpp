#include "ion_groups.h"

#include "group_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace velmora::groups {
namespace {

using features::Feature;
using spectra::Polarity;
using testing_support::Ion;
using testing_support::MakeRun;

// Published monoisotopic masses (NIST element masses): caffeine C8H10N4O2
// 194.080376, theobromine C7H8N4O2 180.064726. The ions below add, from
// the same table, the proton 1.007276467, Na - e 22.989220701 and
// K - e 38.963158100:
//   caffeine    [M+H]+ 195.087652  [M+Na]+ 217.069597  [M+K]+ 233.043534
//               [2M+H]+ 389.168028 [2M+Na]+ 411.149973 [M+2H]2+ 98.047464
//   theobromine [M+H]+ 181.072002  [M+Na]+ 203.053946
constexpr double kCaffeine = 194.080376;
constexpr double kTheobromine = 180.064726;
// Ibuprofen C13H18O2 206.130680 in negative mode, with H 1.007825032, Cl
// 34.968852682 and the electron 0.000548580: [M-H]- 205.123403, [M+Cl]-
// 241.100081, [2M-H]- 411.254083, [M-2H]2- 102.058063.
constexpr double kIbuprofen = 206.130680;

// One expected group: its M (none for an empty one) and the ion of each
// feature, the features named by their m/z.
struct Expect {
  std::optional<double> mass;
  std::vector<std::pair<double, std::string>> ions;
};

struct GroupCase {
  const char* name;
  std::vector<Ion> run;
  std::vector<Expect> groups;
  const char* list = nullptr;  // an ion list of its own; the shipped one of the mode otherwise
  Polarity polarity = Polarity::kPositive;
};
void PrintTo(const GroupCase& c, std::ostream* out) { *out << c.name; }


class GroupIonsTest : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupIonsTest, FindsTheIonsOfEachMolecule) {
  const GroupCase& c = GetParam();
  std::vector<Feature> features = MakeRun(c.run);
  explain::IonList ions = explain::DefaultIonList(c.polarity);
  if (c.list) ions = *explain::ReadIonList(QString::fromUtf8(c.list), QStringLiteral("test"), c.polarity);
  const Grouping grouping = GroupIons(features, ions);
  LabelFeatures(features, grouping, ions);

  ASSERT_EQ(grouping.groups.size(), c.groups.size());
  for (const Expect& expect : c.groups) {
    // The group of the expectation's first feature.
    const auto first = std::find_if(features.begin(), features.end(),
                                    [&](const Feature& f) { return std::abs(f.mz - expect.ions[0].first) < 1e-6; });
    ASSERT_NE(first, features.end());
    const IonGroup& group = grouping.groups[first->group - 1];
    EXPECT_EQ(group.members.size(), expect.ions.size()) << first->mz;
    EXPECT_EQ(group.neutralMass.has_value(), expect.mass.has_value()) << first->mz;
    if (expect.mass && group.neutralMass) {
      EXPECT_NEAR(*group.neutralMass, *expect.mass, *expect.mass * 1e-6);
    }
    for (const auto& [mz, ion] : expect.ions) {
      const auto feature = std::find_if(features.begin(), features.end(),
                                        [&](const Feature& f) { return std::abs(f.mz - mz) < 1e-6; });
      ASSERT_NE(feature, features.end());
      EXPECT_EQ(feature->group, group.id) << mz;
      EXPECT_EQ(feature->ion.toStdString(), ion) << mz;
      EXPECT_EQ(feature->neutralMass.has_value(), !ion.empty()) << mz;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, GroupIonsTest,
    testing::Values(
        GroupCase{"protonated_sodium_potassium",
                  {{195.087652, 1, 100, 1e6}, {217.069597, 1, 100.2, 4e5}, {233.043534, 1, 99.9, 1e5}},
                  {{kCaffeine, {{195.087652, "[M+H]+"}, {217.069597, "[M+Na]+"}, {233.043534, "[M+K]+"}}}}},
        // H and Na differ as [M+H-H2O]+ and [M+Na-H2O]+ do, or [M+Na]+ and
        // [M+2Na-H]+: the priors settle it.
        GroupCase{"a_sodium_pair_reads_as_the_likeliest_ions",
                  {{195.087652, 1, 100, 1e6}, {217.069597, 1, 100, 3e5}},
                  {{kCaffeine, {{195.087652, "[M+H]+"}, {217.069597, "[M+Na]+"}}}}},
        // Caffeine and theobromine at one time: two molecules, not one.
        GroupCase{"coeluting_compounds_stay_apart",
                  {{195.087652, 1, 100, 1e6}, {217.069597, 1, 100, 3e5}, {181.072002, 1, 100.5, 8e5},
                   {203.053946, 1, 100.5, 2e5}},
                  {{kCaffeine, {{195.087652, "[M+H]+"}, {217.069597, "[M+Na]+"}}},
                   {kTheobromine, {{181.072002, "[M+H]+"}, {203.053946, "[M+Na]+"}}}}},
        GroupCase{"dimers_and_a_doubly_charged_ion",
                  {{195.087652, 1, 100, 1e6}, {389.168028, 1, 100, 2e5}, {411.149973, 1, 100, 1e5},
                   {98.047464, 2, 100, 3e5}},
                  {{kCaffeine,
                    {{195.087652, "[M+H]+"}, {389.168028, "[2M+H]+"}, {411.149973, "[2M+Na]+"},
                     {98.047464, "[M+2H]2+"}}}}},
        GroupCase{"negative_mode_dimer_and_doubly_charged",
                  {{205.123403, 1, 200, 1e6}, {241.100081, 1, 200, 2e5}, {411.254083, 1, 200.5, 1e5},
                   {102.058063, 2, 199.5, 1e5}},
                  {{kIbuprofen,
                    {{205.123403, "[M-H]-"}, {241.100081, "[M+Cl]-"}, {411.254083, "[2M-H]-"},
                     {102.058063, "[M-2H]2-"}}}},
                  nullptr,
                  Polarity::kNegative},
        // 217.069597 is caffeine's [M+Na]+ and the [M+H]+ of M 216.062321,
        // whose [M+Na]+ is 239.051541: caffeine's three ions explain more,
        // so it takes the feature and 239.051541 stays alone as [M+H]+.
        GroupCase{"a_feature_two_groups_claim_joins_one",
                  {{195.087652, 1, 100, 1e6}, {217.069597, 1, 100, 3e5}, {233.043534, 1, 100, 1e5},
                   {239.051541, 1, 100, 5e4}},
                  {{kCaffeine, {{195.087652, "[M+H]+"}, {217.069597, "[M+Na]+"}, {233.043534, "[M+K]+"}}},
                   {238.044265, {{239.051541, "[M+H]+"}}}},
                  "[M+H]+ 1\n[M+Na]+ 0.5\n[M+K]+ 0.2\n"},
        // A faint doubly charged ion whose isotopes were not seen.
        GroupCase{"a_single_trace_may_be_doubly_charged",
                  {{195.087652, 1, 100, 1e6}, {98.047464, 0, 100, 2e4}},
                  {{kCaffeine, {{195.087652, "[M+H]+"}, {98.047464, "[M+2H]2+"}}}}},
        // Ten seconds apart: no partners, so each is its own protonated molecule.
        GroupCase{"apart_in_time_each_alone",
                  {{195.087652, 1, 100, 1e6}, {217.069597, 1, 110, 3e5}},
                  {{kCaffeine, {{195.087652, "[M+H]+"}}}, {216.062321, {{217.069597, "[M+H]+"}}}}},
        // 233.043534 is 38.96 above [M+H]+: [M+K]+ when the list has it;
        // without it no link, and a charge the list does not have leaves
        // the ion and M empty.
        GroupCase{"no_ion_of_the_charge",
                  {{195.087652, 1, 100, 1e6}, {233.043534, 1, 100, 1e5}, {98.047464, 2, 100, 3e5}},
                  {{kCaffeine, {{195.087652, "[M+H]+"}}},
                   {232.036258, {{233.043534, "[M+H]+"}}},
                   {std::nullopt, {{98.047464, ""}}}},
                  "[M+H]+ 1\n[M+Na]+ 0.5\n"}),
    [](const auto& info) { return info.param.name; });

TEST(GroupIons, AFeatureTwoGroupsClaimKeepsTheOtherReading) {
  // The run of a_feature_two_groups_claim_joins_one: 217.069597 (the second
  // feature by m/z) in caffeine's group as [M+Na]+, its reading as [M+H]+
  // of M 216.062321 with 239.051541 (the fourth) kept as an alternative.
  const std::vector<Feature> features = MakeRun(
      {{195.087652, 1, 100, 1e6}, {217.069597, 1, 100, 3e5}, {233.043534, 1, 100, 1e5}, {239.051541, 1, 100, 5e4}});
  const explain::IonList ions =
      *explain::ReadIonList(u"[M+H]+ 1\n[M+Na]+ 0.5\n[M+K]+ 0.2\n"_qs, u"test"_qs, Polarity::kPositive);
  const Grouping grouping = GroupIons(features, ions);
  EXPECT_EQ(grouping.groupOf[1], grouping.groupOf[0]);
  EXPECT_NE(grouping.groupOf[3], grouping.groupOf[1]);
  const auto& alternatives = grouping.alternatives[1];
  const auto protonated = std::find_if(alternatives.begin(), alternatives.end(),
                                       [&](const IonAlternative& a) { return ions[a.ion].notation == u"[M+H]+"; });
  ASSERT_NE(protonated, alternatives.end());
  EXPECT_NEAR(protonated->neutralMass, 216.062321, 1e-5);
  EXPECT_EQ(protonated->partners, std::vector<int>{3});
  // Each feature in exactly one group.
  std::vector<int> seen(features.size(), 0);
  for (const IonGroup& group : grouping.groups)
    for (const GroupMember& m : group.members) ++seen[m.feature];
  EXPECT_EQ(seen, std::vector<int>(features.size(), 1));
}

TEST(GroupIons, KeepsTheReadingsNotTaken) {
  std::vector<Feature> features = MakeRun({{195.087652, 1, 100, 1e6}, {217.069597, 1, 100, 3e5}});
  const explain::IonList& ions = explain::DefaultIonList(Polarity::kPositive);
  const Grouping grouping = GroupIons(features, ions);
  // 195.087652 as [M+H-H2O]+ of M 212.091 with 217.069597 as [M+Na-H2O]+.
  const auto& alternatives = grouping.alternatives[0];
  const auto water = std::find_if(alternatives.begin(), alternatives.end(),
                                  [&](const IonAlternative& a) { return ions[a.ion].notation == u"[M+H-H2O]+"; });
  ASSERT_NE(water, alternatives.end());
  EXPECT_NEAR(water->neutralMass, kCaffeine + 18.010565, 1e-3);  // H2O 18.010565
  EXPECT_EQ(water->partners, std::vector<int>{1});
  // The group's own link is the one an ion-identity network draws.
  const std::vector<IonLink> kept = GroupLinks(grouping);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ions[kept[0].ionA].notation, u"[M+H]+");
  EXPECT_EQ(ions[kept[0].ionB].notation, u"[M+Na]+");
  EXPECT_NEAR(kept[0].neutralMass, kCaffeine, 2e-4);
}

}  // namespace
}  // namespace velmora::groups
