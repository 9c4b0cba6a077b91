// With whole masses and half a unit of tolerance, the explanation of a known
// M finds exactly the compositions that the whole-number composition search
// of the table-driven calculator writes to its result file, for the same
// species table, molecule count and charge.

#include "composition_search.h"
#include "explainer.h"
#include "ion_list.h"
#include "species_table_loader.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace velmora::explain {
namespace {

using Fit = std::pair<long long, std::vector<int>>;  // the observed mass, the counts

struct CollectingSink : CompositionSink {
  void ResultLine(QByteArrayView line) override { lines.append(QString::fromLocal8Bit(line)); }
  void OutputLine(QStringView) override {}
  QString lines;
};

std::set<Fit> SearchFits(const SpeciesTable& table, const QString& observed, int charge) {
  CollectingSink sink;
  const auto summary = SearchCompositions(table, observed, QString::number(charge), u"99", sink);
  EXPECT_TRUE(summary.ok());
  // A result line is the counts of the rows; its mass sum is the piece it fits.
  std::set<Fit> fits;
  const QStringList lines = sink.lines.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  for (const QString& line : lines) {
    std::vector<int> counts;
    long long mass = 0;
    const QStringList terms = line.split(u'\t');
    for (qsizetype i = 0; i < terms.size(); ++i) {
      qsizetype digits = 0;
      while (digits < terms[i].size() && (terms[i][digits].isDigit() || (digits == 0 && terms[i][0] == u'-'))) ++digits;
      const int count = terms[i].first(digits).toInt();
      counts.push_back(count);
      mass += static_cast<long long>(count) * table.rows[static_cast<std::size_t>(i)].mass;
    }
    fits.insert({mass, counts});
  }
  return fits;
}

std::set<Fit> EngineFits(const SpeciesTable& table, const std::vector<int>& observed, int charge) {
  std::vector<NominalSpecies> species;
  for (std::size_t i = 1; i < table.rows.size(); ++i) {
    const AdductSpecies& row = table.rows[i];
    species.push_back({row.name, row.charge, row.minCount, row.maxCount, row.mass});
  }
  const NominalIonList list = MakeNominalIonList(species, table.rows[0].minCount, table.rows[0].maxCount, charge);
  ExplainRequest request;
  request.ions = list.ions;
  request.neutralMass = table.rows[0].mass;
  request.isotopes = false;  // whole masses one apart are different ions here, not isotopes
  const int size = std::abs(charge);
  request.tolerance = {0.5 / size, chemistry::Tolerance::Unit::kDalton};  // half a unit of the ion's mass
  std::vector<spectra::Peak> peaks;
  for (const int mass : observed) peaks.push_back({static_cast<double>(mass) / size, 100});
  const auto explanation = Explain(peaks, request);
  EXPECT_TRUE(explanation.ok());
  std::set<Fit> fits;
  for (const PeakRow& row : explanation->hypotheses.at(0).rows)
    fits.insert({std::llround(explanation->peaks[row.peak].mz * size), list.counts[row.ion]});
  return fits;
}

struct NominalCase {
  const char* name;
  IonMode mode;
  const char* parentIon;  // the loader takes M from it: 301 positive is M = 300
  const char* maxM;
  std::vector<int> observed;
  int charge;
};
void PrintTo(const NominalCase& c, std::ostream* out) { *out << c.name; }

class NominalConsistency : public testing::TestWithParam<NominalCase> {};

TEST_P(NominalConsistency, SameCompositionsAsTheWholeNumberSearch) {
  const NominalCase& c = GetParam();
  const auto table = LoadSpeciesTableFile(
      c.mode, QStringLiteral(VELMORA_TABLE_SAMPLES) +
                  (c.mode == IonMode::Positive ? QStringLiteral("/positive.txt") : QStringLiteral("/negative.txt")),
      QString::fromLatin1(c.maxM), QString::fromLatin1(c.parentIon));
  ASSERT_TRUE(table.ok()) << table.message().toStdString();
  QString observed;
  for (const int mass : c.observed) observed += (observed.isEmpty() ? QString() : QStringLiteral(" ")) + QString::number(mass);
  const std::set<Fit> expected = SearchFits(*table, observed, c.charge);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(EngineFits(*table, c.observed, c.charge), expected);
}

INSTANTIATE_TEST_SUITE_P(
    SampleTables, NominalConsistency,
    testing::Values(NominalCase{"PositiveSinglyCharged", IonMode::Positive, "301", "2",
                                {301, 323, 339, 342, 283, 265, 601, 623, 364, 305}, 1},
                    NominalCase{"PositiveDoublyCharged", IonMode::Positive, "301", "2", {302, 324, 346, 343, 602}, 2},
                    NominalCase{"NegativeSinglyCharged", IonMode::Negative, "299", "3",
                                {299, 335, 345, 359, 281, 599, 899, 321}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::explain
