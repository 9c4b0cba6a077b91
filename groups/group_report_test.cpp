/*
 * Checks the report writers against a small caffeine run whose numbers can be worked out by hand.
 * The Caffeine fixture builds three features, groups them and searches their formulas with the
 * real code, so the expected texts cover grouping and formula search as well as layout. Most cases
 * compare whole texts, while the JSON case picks out single fields. The last case writes to a
 * temporary folder.
 */
#include "group_report.h"

#include "element_ranges.h"
#include "group_compounds.h"
#include "group_formulas.h"
#include "group_test_support.h"
#include "isotope_pattern.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora::groups {
namespace {

using testing_support::MakeRun;

const explain::IonList& Positive() { return explain::DefaultIonList(spectra::Polarity::kPositive); }

// Caffeine C8H10N4O2 (M 194.080376) as [M+H]+ 195.087652, [M+Na]+
// 217.069597 and [M+K]+ 233.043534 (proton 1.007276467, Na - e 22.989220701,
// K - e 38.963158100), one apex at 100 s; [M+H]+ and [M+K]+ with the
// isotope envelopes of C8H11N4O2+ and C8H10N4O2K+.
struct Caffeine {
  std::vector<features::Feature> features = MakeRun({{195.087652, 1, 100, 1e6}, {217.069597, 1, 100, 4e5}, {233.043534, 1, 100, 2e5}});
  Grouping grouping;
  std::vector<std::vector<formula::FormulaCandidate>> formulas;

  // The order matters: the envelopes must be on the features before the formulas are searched, and
  // the search needs the finished grouping.
  Caffeine() {
    auto atom = [](const char* symbol, int count) { return chemistry::AtomCount{chemistry::FindElement(symbol), count}; };
    // The atoms are those of the ion, not of the molecule: the added proton makes 11 H here, and
    // the potassium ion below has 10 H and one K. features[1] gets no envelope, so the search also
    // meets an ion known by its m/z alone.
    AddEnvelope(features[0], {atom("C", 8), atom("H", 11), atom("N", 4), atom("O", 2)});
    AddEnvelope(features[2], {atom("C", 8), atom("H", 10), atom("N", 4), atom("O", 2), atom("K", 1)});
    grouping = GroupIons(features, Positive());
    const auto decomposer = formula::Decomposer::Create(
        *formula::ParseElementRanges(QStringView(formula::kDefaultElementRanges)));
    formulas = GroupFormulas(*decomposer, grouping, features, Positive(), chemistry::Tolerance{}, 3);
  }
  static void AddEnvelope(features::Feature& feature, const std::vector<chemistry::AtomCount>& atoms) {
    const auto pattern = chemistry::IsotopePattern(atoms, 1);
    for (int k = 0; k < 3; ++k) {
      // The first trace keeps the feature's exact m/z, so the row and PEPMASS can be compared to
      // the last decimal.
      feature.isotopeMz.push_back(k == 0 ? feature.mz : pattern[k].mz);
      // Scaled so that the first trace has the feature's intensity: for k = 0 the two pattern
      // values cancel and 1e6 stays 1e6.
      feature.isotopeHeights.push_back(feature.intensity * pattern[k].intensity / pattern[0].intensity);
    }
    feature.isotopes = 3;
  }
  // The report refers to this object's members, so the Caffeine must outlive it.
  GroupReport Report() const { return {features, grouping, Positive(), formulas}; }
};

TEST(GroupReport, OneRowPerGroup) {
  const Caffeine caffeine;
  // score: ln 1 + (5 + ln 0.5) + (5 + ln 0.2) = 10 + ln 0.1 = 7.6974, the
  // masses exact and the profiles one shape.
  EXPECT_EQ(GroupsText(caffeine.Report(), TableFormat::kTsv).toStdString(),
            "group\tneutral_mass\trt\tions\tfeatures\tscore\tformula\n"
            "1\t194.080376\t100.00\t[M+H]+;[M+Na]+;[M+K]+\t1;2;3\t7.6974\tC8H10N4O2\n");
  EXPECT_EQ(GroupsText(caffeine.Report(), TableFormat::kCsv).toStdString(),
            "group,neutral_mass,rt,ions,features,score,formula\n"
            "1,194.080376,100.00,[M+H]+;[M+Na]+;[M+K]+,1;2;3,7.6974,C8H10N4O2\n");
  // Without formulas the column stays, empty.
  const std::vector<std::vector<formula::FormulaCandidate>> none;
  EXPECT_EQ(GroupRows({caffeine.features, caffeine.grouping, Positive(), none}, TableFormat::kTsv),
            QStringList{u"1\t194.080376\t100.00\t[M+H]+;[M+Na]+;[M+K]+\t1;2;3\t7.6974\t"_qs});
}

TEST(GroupReport, NamesTheKnownCompoundsOfEachM) {
  const Caffeine caffeine;
  // Caffeine's M 194.080376; 2 ppm above it 194.080764, 6 ppm above it
  // 194.081541 (beyond the 5 ppm of the grouping); theobromine C7H8N4O2
  // 180.064726.
  const auto library = compounds::ReadCompoundTable(u"name\tformula\tmass\n"
                                                    u"theobromine\tC7H8N4O2\t\n"
                                                    u"caffeine\tC8H10N4O2\t\n"
                                                    u"6 ppm above\t\t194.081541\n"
                                                    u"2 ppm above\t\t194.080764\n"
                                                    u"guaranine, \"theine\"\tC8H10N4O2\t\n"_qs,
                                                    u"library.tsv"_qs);
  ASSERT_TRUE(library.ok()) << library.message().toStdString();
  // 5 ppm of 194.080376 is 0.000970. The mass 194.080764 lies 0.000388 away and is kept;
  // 194.081541 lies 0.001165 away and is dropped.
  const std::vector<QStringList> names = GroupCompounds(*library, caffeine.grouping, chemistry::Tolerance{});
  GroupReport report = caffeine.Report();
  // The report keeps only the address, so names must live as long as the report is used.
  report.compounds = &names;
  // The closest first; two of one formula in the library's order.
  EXPECT_EQ(GroupsText(report, TableFormat::kTsv).toStdString(),
            "group\tneutral_mass\trt\tions\tfeatures\tscore\tformula\tcompounds\n"
            "1\t194.080376\t100.00\t[M+H]+;[M+Na]+;[M+K]+\t1;2;3\t7.6974\tC8H10N4O2\t"
            "caffeine; guaranine, \"theine\"; 2 ppm above\n");
  // The comma and the quotes in one name make the whole CSV cell quoted, with the inner quotes
  // doubled. The TSV above leaves them as they are.
  EXPECT_EQ(GroupRows(report, TableFormat::kCsv),
            QStringList{u"1,194.080376,100.00,[M+H]+;[M+Na]+;[M+K]+,1;2;3,7.6974,C8H10N4O2,"
                        u"\"caffeine; guaranine, \"\"theine\"\"; 2 ppm above\""_qs});
  EXPECT_EQ(GroupsJson(report)[u"groups"][0][u"compounds"].toArray(),
            (QJsonArray{u"caffeine"_qs, u"guaranine, \"theine\""_qs, u"2 ppm above"_qs}));
  // Without a library no column and no field.
  EXPECT_FALSE(GroupsJson(caffeine.Report())[u"groups"][0].toObject().contains(u"compounds"));
}

TEST(GroupReport, EdgesNameBothIonsAndTheirDistance) {
  const Caffeine caffeine;
  // 217.069597 - 195.087652 = 21.981945; 233.043534 - 195.087652 = 37.955882;
  // 233.043534 - 217.069597 = 15.973937.
  EXPECT_EQ(EdgesText(caffeine.Report()).toStdString(),
            "ID1,ID2,EdgeType,Score,Annotation\n"
            "1,2,MS1 annotation,1.0000,[M+H]+ [M+Na]+ dm/z=21.9819\n"
            "1,3,MS1 annotation,1.0000,[M+H]+ [M+K]+ dm/z=37.9559\n"
            "2,3,MS1 annotation,1.0000,[M+Na]+ [M+K]+ dm/z=15.9739\n");
}

TEST(GroupReport, OneSpectrumPerGroup) {
  const Caffeine caffeine;
  const QString mgf = GroupMgf(caffeine.Report());
  EXPECT_TRUE(mgf.startsWith(u"BEGIN IONS\nTITLE=group 1\nFEATURE_ID=1\nMSLEVEL=1\nPEPMASS=195.087652\nCHARGE=1+\n"
                             u"ION=[M+H]+\nRTINSECONDS=100.00\n195.087652 1000000\n"_qs))
      << mgf.toStdString();
  // The three features and the isotopes of two, in m/z order.
  const QStringList lines = mgf.split(u'\n');
  // The pattern asks for a decimal number and a space at the start of the line, so the header
  // lines are not counted; 7 peaks remain.
  EXPECT_EQ(lines.filter(QRegularExpression(u"^\\d+\\.\\d+ "_qs)).size(), 3 + 2 + 2);
  // These two lines are neighbours because the isotopes of 195.087652 lie below 217 and those of
  // 233.043534 above it.
  EXPECT_TRUE(mgf.contains(u"\n217.069597 400000\n233.043534 200000\n"_qs));
  EXPECT_TRUE(mgf.endsWith(u"END IONS\n\n"_qs));
}

TEST(GroupReport, JsonKeepsTheAlternativesAndTheLinks) {
  const Caffeine caffeine;
  const QJsonObject json = GroupsJson(caffeine.Report());
  const QJsonObject group = json[u"groups"][0].toObject();
  EXPECT_EQ(group[u"main_feature"].toInt(), 1);
  EXPECT_EQ(group[u"formulas"][0][u"formula"].toString(), u"C8H10N4O2"_qs);
  const QJsonArray members = group[u"members"].toArray();
  // An assertion, since the lines below index into the array.
  ASSERT_EQ(members.size(), 3);
  EXPECT_EQ(members[1][u"ion"].toString(), u"[M+Na]+"_qs);
  // [M+Na]+ and [M+2Na-H]+ differ as [M+H]+ and [M+Na]+ do.
  bool disodium = false;
  // The flag makes the test fail when no alternative matches; otherwise the checks inside the loop
  // would be skipped unnoticed.
  for (const QJsonValue& alternative : members[0][u"alternatives"].toArray()) {
    if (alternative[u"ion"].toString() == u"[M+Na]+") {
      disodium = true;
      // Read as [M+Na]+, feature 1 gives M 172.098431. Adding two Na ions and taking off a proton
      // gives 217.069596, which is feature 2, hence the partner.
      EXPECT_NEAR(alternative[u"neutral_mass"].toDouble(), 195.087652 - 22.989221, 1e-5);
      EXPECT_EQ(alternative[u"partners"].toArray(), QJsonArray{2});
    }
  }
  EXPECT_TRUE(disodium);
  int inGroup = 0;
  // Each true adds 1. Three features form three pairs; the disodium reading joins features of the
  // same group but must not count, because the group took other ions for them.
  for (const QJsonValue& link : json[u"links"].toArray()) inGroup += link[u"in_group"].toBool();
  EXPECT_EQ(inGroup, 3);
}

TEST(WriteReportFile, AFailureNamesThePathAndLeavesTheOldFile) {
  QTemporaryDir folder;
  const QString path = folder.filePath(u"groups.tsv"_qs);
  ASSERT_TRUE(WriteReportFile(path, u"old\n"_qs).ok());
  // The target is an existing folder, which cannot be written as a file, so the write has to fail.
  const auto refused = WriteReportFile(folder.path(), u"new\n"_qs);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.message().contains(folder.path())) << refused.message().toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("old\n"));
}

}  // namespace
}  // namespace velmora::groups
