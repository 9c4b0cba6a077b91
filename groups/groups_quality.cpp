// The quality of the ion grouping on synthetic LC-MS runs of real compounds
// with known truth, beside OpenMS: FeatureFinderMetabo's features grouped by
// MetaboliteAdductDecharger with the same ions, on the same mzML files.
//
//   groups_quality [--runs N] [--compounds N] [--keep FOLDER]
//
// Each detected feature is matched to the ion of the truth at its m/z
// (10 ppm) nearest in time (within the ion's width). Over the matched
// features: the precision, recall and F1 of "same group" against "same
// compound" over all pairs; the share whose ion is the true one; the share of
// groups whose M lies within 5 ppm of their main compound's; the share of
// compounds of two or more matched ions that form one group holding no other
// compound's, apart for compounds with another compound's apex within 3 s.
// A measurement, not a test.

#include "feature.h"
#include "ion_groups.h"
#include "ion_list.h"
#include "ion_species.h"
#include "openms_peer.h"
#include "synthetic_runs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace velmora::groups {
namespace {

// A feature as a grouping labelled it.
struct Labelled {
  double mz = 0;
  double rt = 0;
  long long group = 0;  // 0: a group of its own
  QString ion;          // canonical notation, empty when none
};

struct Tally {
  long long truePairs = 0, predictedPairs = 0, bothPairs = 0;
  int matched = 0, labelsRight = 0;
  int groups = 0, massesRight = 0;
  int alone = 0, aloneWhole = 0;        // compounds with no other apex within 3 s
  int coeluting = 0, coelutingWhole = 0;
  int features = 0;
  void Add(const Tally& t) {
    truePairs += t.truePairs, predictedPairs += t.predictedPairs, bothPairs += t.bothPairs;
    matched += t.matched, labelsRight += t.labelsRight, groups += t.groups, massesRight += t.massesRight;
    alone += t.alone, aloneWhole += t.aloneWhole, coeluting += t.coeluting, coelutingWhole += t.coelutingWhole;
    features += t.features;
  }
};

QString Canonical(const QString& notation) {
  const auto ion = chemistry::ParseIonSpecies(notation);
  return ion ? chemistry::IonNotation(*ion) : notation;
}

// The neutral mass of each group: the mean of its members' readings.
Tally Score(const std::vector<features::IonTruth>& truth, std::vector<Labelled> found) {
  Tally tally;
  tally.features = static_cast<int>(found.size());
  // Give every ungrouped feature a group of its own.
  long long next = -1;
  for (Labelled& f : found) {
    if (f.group == 0) f.group = next--;
  }
  // Match: the truth ion at the m/z nearest in time, one feature per ion.
  std::vector<int> ionOf(found.size(), -1);
  std::vector<char> used(truth.size(), 0);
  std::vector<std::pair<double, std::pair<int, int>>> pairs;  // time distance, feature, ion
  for (std::size_t f = 0; f < found.size(); ++f) {
    for (std::size_t t = 0; t < truth.size(); ++t) {
      const double dt = std::abs(found[f].rt - truth[t].rt);
      if (std::abs(found[f].mz - truth[t].mz) <= truth[t].mz * 10e-6 && dt <= std::max(truth[t].fwhm, 3.0))
        pairs.push_back({dt, {static_cast<int>(f), static_cast<int>(t)}});
    }
  }
  std::sort(pairs.begin(), pairs.end());
  for (const auto& [dt, ft] : pairs) {
    if (ionOf[ft.first] >= 0 || used[ft.second]) continue;
    ionOf[ft.first] = ft.second;
    used[ft.second] = 1;
  }
  std::vector<int> matched;
  for (std::size_t f = 0; f < found.size(); ++f) {
    if (ionOf[f] >= 0) matched.push_back(static_cast<int>(f));
  }
  tally.matched = static_cast<int>(matched.size());
  for (std::size_t i = 0; i < matched.size(); ++i) {
    const Labelled& a = found[matched[i]];
    const features::IonTruth& ta = truth[ionOf[matched[i]]];
    tally.labelsRight += !a.ion.isEmpty() && Canonical(a.ion) == Canonical(ta.ion);
    for (std::size_t j = i + 1; j < matched.size(); ++j) {
      const bool same = ta.compound == truth[ionOf[matched[j]]].compound;
      const bool grouped = a.group == found[matched[j]].group;
      tally.truePairs += same;
      tally.predictedPairs += grouped;
      tally.bothPairs += same && grouped;
    }
  }
  // Groups: M from the members' ions, against the compound most of them are.
  std::map<long long, std::vector<int>> byGroup;
  for (int f : matched) byGroup[found[f].group].push_back(f);
  for (const auto& [group, members] : byGroup) {
    std::map<QString, int> votes;
    double sum = 0;
    int readings = 0;
    for (int f : members) {
      ++votes[truth[ionOf[f]].compound];
      const auto ion = chemistry::ParseIonSpecies(found[f].ion);
      if (!found[f].ion.isEmpty() && ion) {
        sum += chemistry::NeutralMass(*ion, found[f].mz);
        ++readings;
      }
    }
    const QString compound =
        std::max_element(votes.begin(), votes.end(), [](const auto& x, const auto& y) { return x.second < y.second; })->first;
    double mass = 0;
    for (const features::IonTruth& t : truth) {
      if (t.compound == compound) mass = t.neutralMass;
    }
    ++tally.groups;
    tally.massesRight += readings > 0 && std::abs(sum / readings - mass) <= mass * 5e-6;
  }
  // Compounds whole and apart.
  std::map<QString, std::vector<int>> byCompound;
  std::map<QString, double> apex;
  for (const features::IonTruth& t : truth) apex[t.compound] = t.rt;
  for (int f : matched) byCompound[truth[ionOf[f]].compound].push_back(f);
  for (const auto& [compound, members] : byCompound) {
    if (members.size() < 2) continue;
    bool coeluting = false;
    for (const auto& [other, rt] : apex) coeluting |= other != compound && std::abs(rt - apex[compound]) <= 3;
    const long long group = found[members[0]].group;
    bool whole = true;
    for (int f : members) whole &= found[f].group == group;
    bool apart = true;
    for (int f : matched) apart &= found[f].group != group || truth[ionOf[f]].compound == compound;
    (coeluting ? tally.coeluting : tally.alone) += 1;
    (coeluting ? tally.coelutingWhole : tally.aloneWhole) += whole && apart;
  }
  return tally;
}

// ---- the peer ----

struct PeerRun {
  std::vector<Labelled> features;
  double seconds = 0;
  QString failure;
};

// The features of a featureXML file, each with MetaboliteAdductDecharger's
// "Group" and first "adducts" entry when it wrote them.
std::vector<Labelled> ReadFeatureXml(const QString& path) {
  std::vector<Labelled> found;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return found;
  QXmlStreamReader xml(&file);
  int depth = 0, featureDepth = -1;
  std::map<QString, long long> groupIds;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      ++depth;
      const auto name = xml.name();
      if (name == u"feature" && featureDepth < 0) {
        featureDepth = depth;
        found.push_back({});
      } else if (featureDepth > 0 && depth == featureDepth + 1 && name == u"position") {
        const int dim = xml.attributes().value(QLatin1String("dim")).toInt();
        const double value = xml.readElementText().toDouble();
        --depth;
        (dim == 0 ? found.back().rt : found.back().mz) = value;
      } else if (featureDepth > 0 && depth == featureDepth + 1 && name == u"UserParam") {
        const auto key = xml.attributes().value(QLatin1String("name"));
        const QString value = xml.attributes().value(QLatin1String("value")).toString();
        if (key == u"Group") {
          const auto [it, added] = groupIds.try_emplace(value, static_cast<long long>(groupIds.size()) + 1);
          found.back().group = it->second;
        } else if (key == u"adducts") {
          // "[[M+H]+]": a list of notations; the first is the one taken.
          QString list = value.trimmed();
          if (list.startsWith(u'[') && list.endsWith(u']')) list = list.mid(1, list.size() - 2);
          found.back().ion = list.section(u',', 0, 0).trimmed();
        }
      }
    } else if (xml.isEndElement()) {
      if (depth == featureDepth) featureDepth = -1;
      --depth;
    }
  }
  return found;
}

bool Run(const QString& program, const QStringList& arguments, QString& failure) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForStarted(10000)) {
    failure = program + QStringLiteral(" did not start");
    return false;
  }
  process.waitForFinished(-1);
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    failure = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()).right(400);
    return false;
  }
  return true;
}

PeerRun RunPeer(const QString& mzml, const QString& folder, spectra::Polarity polarity) {
  PeerRun peer;
  const QString found = QDir(folder).filePath(QStringLiteral("ffm.featureXML"));
  const QString grouped = QDir(folder).filePath(QStringLiteral("mad.featureXML"));
  QElapsedTimer timer;
  timer.start();
  if (!Run(kPeerFeatureFinder, PeerFeatureArguments(mzml, found), peer.failure)) return peer;
  if (!Run(kPeerDecharger, PeerGroupArguments(found, grouped, polarity), peer.failure)) return peer;
  peer.seconds = timer.nsecsElapsed() / 1e9;
  peer.features = ReadFeatureXml(grouped);
  return peer;
}

// ---- the runs ----

struct Case {
  spectra::Polarity polarity;
  std::uint64_t seed;
};

features::SyntheticRun MakeRun(const Case& c, int compounds) {
  features::RunShape shape;
  shape.polarity = c.polarity;
  shape.rtEnd = 600;
  shape.mzErrorPpm = 1;
  shape.driftPpm = 1;
  features::SyntheticRunBuilder builder(shape, c.seed);
  std::vector<features::RunCompound> pool = features::RunCompounds();
  std::shuffle(pool.begin(), pool.end(), builder.Random());
  std::vector<double> times;
  for (int i = 0; i < compounds && i < static_cast<int>(pool.size()); ++i) {
    features::ElutingCompound eluting = builder.Draw(pool[i], 4, 10, 1e5, 1e7);
    // Every third compound elutes with an earlier one, up to 1.5 s apart.
    if (i % 3 == 2 && !times.empty()) {
      eluting.rt = times[std::uniform_int_distribution<std::size_t>(0, times.size() - 1)(builder.Random())] +
                   std::uniform_real_distribution<double>(-1.5, 1.5)(builder.Random());
    }
    times.push_back(eluting.rt);
    if (!builder.Add(eluting)) continue;
  }
  return builder.Build();
}

void Print(const char* who, const Tally& t) {
  const double precision = t.predictedPairs ? double(t.bothPairs) / t.predictedPairs : 0;
  const double recall = t.truePairs ? double(t.bothPairs) / t.truePairs : 0;
  const double f1 = precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0;
  std::printf("| %s | %d | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f (%d) | %.3f (%d) |\n", who, t.matched, precision,
              recall, f1, t.matched ? double(t.labelsRight) / t.matched : 0, t.groups ? double(t.massesRight) / t.groups : 0,
              t.alone ? double(t.aloneWhole) / t.alone : 0, t.alone, t.coeluting ? double(t.coelutingWhole) / t.coeluting : 0,
              t.coeluting);
}

}  // namespace
}  // namespace velmora::groups

int main(int argc, char** argv) {
  using namespace velmora;
  QCoreApplication application(argc, argv);
  int runs = 4, compounds = 45;
  QString keep;
  const QStringList arguments = application.arguments();
  for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == u"--runs") runs = arguments[i + 1].toInt();
    if (arguments[i] == u"--compounds") compounds = arguments[i + 1].toInt();
    if (arguments[i] == u"--keep") keep = arguments[i + 1];
  }
  QTemporaryDir scratch;
  const QString folder = keep.isEmpty() ? scratch.path() : keep;
  QDir().mkpath(folder);
  const bool peerThere = !QStandardPaths::findExecutable(groups::kPeerDecharger).isEmpty();

  std::map<spectra::Polarity, std::pair<groups::Tally, groups::Tally>> tallies;
  for (int r = 0; r < runs; ++r) {
    const groups::Case c{r % 2 == 0 ? spectra::Polarity::kPositive : spectra::Polarity::kNegative,
                         static_cast<std::uint64_t>(1000 + r)};
    const features::SyntheticRun run = groups::MakeRun(c, compounds);
    const QString mzml = QDir(folder).filePath(QStringLiteral("run%1.mzML").arg(r));
    if (const auto written = features::WriteMzMl(mzml, run.scans); !written) {
      std::fprintf(stderr, "%s\n", qPrintable(written.message()));
      return 1;
    }
    if (!keep.isEmpty()) (void)features::WriteTruth(QDir(folder).filePath(QStringLiteral("run%1.truth.tsv").arg(r)), run.truth);

    features::FeatureSettings settings;
    const auto found = features::FindFeatures(mzml, settings);
    if (!found) {
      std::fprintf(stderr, "%s\n", qPrintable(found.message()));
      return 1;
    }
    std::vector<features::Feature> features = found->features;
    const explain::IonList& ions = explain::DefaultIonList(c.polarity);
    const groups::Grouping grouping = groups::GroupIons(features, ions);
    groups::LabelFeatures(features, grouping, ions);
    std::vector<groups::Labelled> ours;
    for (const features::Feature& f : features) ours.push_back({f.mz, f.rt, f.group, f.ion});
    tallies[c.polarity].first.Add(groups::Score(run.truth, ours));

    if (peerThere) {
      const QString peerFolder = QDir(folder).filePath(QStringLiteral("peer%1").arg(r));
      QDir().mkpath(peerFolder);
      const groups::PeerRun peer = groups::RunPeer(mzml, peerFolder, c.polarity);
      if (!peer.failure.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(peer.failure));
      else tallies[c.polarity].second.Add(groups::Score(run.truth, peer.features));
    }
  }
  std::printf("%d runs of %d compounds, 600 s, a scan every 0.5 s\n\n", runs, compounds);
  std::printf("| Grouping | Features matched | Pair precision | Pair recall | Pair F1 | Ion labels | M within 5 ppm | "
              "Whole and apart | Co-eluting whole and apart |\n|---|---|---|---|---|---|---|---|---|\n");
  for (const auto& [polarity, both] : tallies) {
    const bool positive = polarity == spectra::Polarity::kPositive;
    groups::Print(positive ? "Velmora, positive" : "Velmora, negative", both.first);
    if (peerThere) groups::Print(positive ? "FFM + MetaboliteAdductDecharger, positive" : "FFM + MetaboliteAdductDecharger, negative", both.second);
  }
  return 0;
}
