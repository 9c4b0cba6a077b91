#include "ion_list.h"

#include "default_ion_lists.h"
#include "text_reading.h"

#include <QList>


#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

namespace velmora::explain {
namespace {

constexpr double kDefaultPrior = 0.1;
constexpr double kGeneratedPrior = 0.05;

bool IsNegative(spectra::Polarity polarity) { return polarity == spectra::Polarity::kNegative; }

using SpeciesKey = std::tuple<int, int, std::vector<chemistry::ElementCount>>;
SpeciesKey KeyOf(const chemistry::IonSpecies& species) { return {species.multimer, species.charge, species.delta.Counts()}; }

// Adds an entry, or gives an ion already there the later prior.
void Put(IonList& list, std::map<SpeciesKey, std::size_t>& index, IonEntry entry) {
  const auto [at, inserted] = index.emplace(KeyOf(entry.species), list.size());
  if (inserted)
    list.push_back(std::move(entry));
  else
    list[at->second].prior = entry.prior;
}

IonList ReadShipped(spectra::Polarity polarity) {
  auto list = ReadIonList(DefaultIonListText(polarity), QStringLiteral("the shipped ion list"), polarity,
                          IonLimits{chemistry::kMaxIonCharge, chemistry::kMaxIonMultimer});
  // The shipped lists are tested; a failure here is a broken build.
  return list.ok() ? *list : IonList{};
}

struct KnownCarrier {
  const char* formula;
  int charge;
};
constexpr KnownCarrier kKnownCarriers[] = {
    {"H", 1},  {"Li", 1},  {"Na", 1},     {"K", 1},       {"NH4", 1},     {"Rb", 1},
    {"Cs", 1}, {"Ag", 1},  {"Cl", -1},    {"Br", -1},     {"I", -1},      {"CHO2", -1},
    {"C2H3O2", -1},        {"C2F3O2", -1}, {"HO", -1},    {"NO3", -1},
};

}  // namespace

IonEntry MakeIonEntry(const chemistry::IonSpecies& species, double prior) {
  return IonEntry{species, chemistry::IonNotation(species), chemistry::DeltaMass(species), prior};
}

QString DefaultIonListText(spectra::Polarity polarity) {
  return QString::fromUtf8(IsNegative(polarity) ? kShippedNegativeIons : kShippedPositiveIons);
}

const IonList& DefaultIonList(spectra::Polarity polarity) {
  static const IonList positive = ReadShipped(spectra::Polarity::kPositive);
  static const IonList negative = ReadShipped(spectra::Polarity::kNegative);
  return IsNegative(polarity) ? negative : positive;
}

int KnownCarrierCharge(const chemistry::Formula& carrier) {
  for (const KnownCarrier& known : kKnownCarriers)
    if (*chemistry::ParseFormula(QString::fromLatin1(known.formula)) == carrier) return known.charge;
  return 0;
}

Expected<IonList> ReadIonList(QStringView text, const QString& source, spectra::Polarity polarity,
                              const IonLimits& limits) {
  IonList list;
  std::map<SpeciesKey, std::size_t> index;
  IonGeneration generation;
  generation.limits = limits;
  bool limitGiven = false;
  const int modeSign = IsNegative(polarity) ? -1 : 1;
  int lineNumber = 0;
  auto fail = [&](const QString& problem) {
    return Failure{QStringLiteral("%1:%2: %3").arg(source).arg(lineNumber).arg(problem), FailureKind::kInvalidInput};
  };
  for (QStringView line : text.split(u'\n')) {
    ++lineNumber;
    if (const qsizetype hash = line.indexOf(u'#'); hash >= 0) line = line.first(hash);
    const QList<QStringView> words = line.trimmed().split(u' ', Qt::SkipEmptyParts);
    QList<QStringView> fields;
    for (QStringView word : words)
      for (QStringView piece : word.split(u'\t', Qt::SkipEmptyParts)) fields.push_back(piece);
    if (fields.isEmpty()) continue;
    const QStringView keyword = fields[0];
    if (keyword == u"include") {
      if (fields.size() != 2 || fields[1] != u"default")
        return fail(QStringLiteral("\"include\" takes one word, \"default\""));
      for (const IonEntry& entry : DefaultIonList(polarity)) Put(list, index, entry);
    } else if (keyword == u"carrier") {
      if (fields.size() < 2 || fields.size() > 3) return fail(QStringLiteral("\"carrier\" takes a term and a charge"));
      const QStringView term = fields[1];
      if (term.size() < 2 || (term[0] != u'+' && term[0] != u'-'))
        return fail(QStringLiteral("the carrier \"%1\" must start with \"+\" or \"-\"").arg(term.toString()));
      const auto formula = chemistry::ParseFormula(term.sliced(1));
      if (!formula) return fail(formula.message());
      const int sign = term[0] == u'+' ? 1 : -1;
      int unitCharge = KnownCarrierCharge(*formula);
      if (fields.size() == 3) {
        const QStringView charge = fields[2];
        bool read = false;
        const int size = charge.size() >= 2 ? charge.first(charge.size() - 1).toInt(&read) : 1;
        const QChar chargeSign = charge.isEmpty() ? QChar() : charge.back();
        if ((charge.size() >= 2 && !read) || size <= 0 || (chargeSign != u'+' && chargeSign != u'-'))
          return fail(QStringLiteral("\"%1\" is not a charge (\"+\", \"2+\", \"-\")").arg(charge.toString()));
        unitCharge = chargeSign == u'+' ? size : -size;
      } else if (unitCharge == 0) {
        return fail(QStringLiteral("the carrier \"%1\" needs its charge (\"carrier %1 +\")").arg(term.toString()));
      }
      chemistry::Formula change;
      change.Add(*formula, sign);
      generation.carriers.push_back({change, sign * unitCharge});
    } else if (keyword == u"gain" || keyword == u"loss") {
      if (fields.size() != 3) return fail(QStringLiteral("\"%1\" takes a formula and a count range (0-2)").arg(keyword));
      const auto formula = chemistry::ParseFormula(fields[1]);
      if (!formula) return fail(formula.message());
      const QList<QStringView> range = fields[2].split(u'-');
      bool lowRead = false;
      bool highRead = false;
      const int low = range.size() == 2 ? range[0].toInt(&lowRead) : 0;
      const int high = range.size() == 2 ? range[1].toInt(&highRead) : 0;
      if (!lowRead || !highRead || low < 0 || high < low || high > kMaxNeutralCount)
        return fail(QStringLiteral("\"%1\" is not a count range such as 0-2").arg(fields[2].toString()));
      const int sign = keyword == u"gain" ? 1 : -1;
      generation.neutrals.push_back(
          {*formula, sign > 0 ? low : -high, sign > 0 ? high : -low});
    } else if (keyword == u"limit") {
      bool read = false;
      const int limit = fields.size() == 2 ? fields[1].toInt(&read) : 0;
      if (!read || limit < 0 || limit > kMaxNeutralCount)
        return fail(QStringLiteral("\"limit\" takes a count from 0 to %1").arg(kMaxNeutralCount));
      generation.maxNeutralUnits = limit;
      limitGiven = true;
    } else {
      if (fields.size() > 2) return fail(QStringLiteral("an ion and its prior, then nothing"));
      const auto species = chemistry::ParseIonSpecies(fields[0]);
      if (!species) return fail(species.message());
      if (species->charge * modeSign < 0)
        return fail(QStringLiteral("\"%1\" is a %2 ion in a list of %3 mode")
                        .arg(fields[0].toString(), modeSign > 0 ? QStringLiteral("negative") : QStringLiteral("positive"),
                             modeSign > 0 ? QStringLiteral("positive") : QStringLiteral("negative")));
      double prior = kDefaultPrior;
      if (fields.size() == 2) {
        bool read = false;
        prior = fields[1].toDouble(&read);
        if (!read || !(prior > 0 && prior <= 1))
          return fail(QStringLiteral("the prior \"%1\" is not a number above 0 and at most 1").arg(fields[1].toString()));
      }
      Put(list, index, MakeIonEntry(*species, prior));
    }
  }
  if (generation.carriers.empty() && (!generation.neutrals.empty() || limitGiven)) {
    return Failure{QStringLiteral("%1: neutral gains and losses are generated with carriers; add a \"carrier\" line")
                       .arg(source),
                   FailureKind::kInvalidInput};
  }
  if (!generation.carriers.empty()) {
    auto generated = GenerateIonList(generation, polarity);
    if (!generated) return Failure{QStringLiteral("%1: %2").arg(source, generated.message()), generated.failure().kind};
    for (IonEntry& entry : *generated) Put(list, index, std::move(entry));
  }
  IonList limited = LimitIonList(list, limits);
  if (limited.empty())
    return Failure{QStringLiteral("%1: no ion within the limits (charge %2, molecules %3)")
                       .arg(source)
                       .arg(limits.maxCharge)
                       .arg(limits.maxMultimer),
                   FailureKind::kRefused};
  return limited;
}

Expected<IonList> LoadIonList(const QString& path, spectra::Polarity polarity, const IonLimits& limits) {
  // As every text the program reads: "-" is standard input, only a regular
  // file is opened, and the size and line lengths are bounded.
  Expected<QString> text = ReadBoundedTextFile(path);
  if (!text) return Failure{text.message(), FailureKind::kInputOutput};
  return ReadIonList(*text, TextSourceName(path), polarity, limits);
}

IonList LimitIonList(const IonList& list, const IonLimits& limits) {
  IonList kept;
  for (const IonEntry& entry : list)
    if (std::abs(entry.species.charge) <= limits.maxCharge && entry.species.multimer <= limits.maxMultimer)
      kept.push_back(entry);
  return kept;
}

Expected<IonList> GenerateIonList(const IonGeneration& generation, spectra::Polarity polarity) {
  const int modeSign = IsNegative(polarity) ? -1 : 1;
  // The combinations are counted as they are made, and the making stops
  // once there are too many to ever become a list of bounded size.
  const std::size_t maxSteps = 50 * kMaxGeneratedIons;
  std::size_t steps = 0;
  bool tooMany = false;
  const int maxCarrierUnits = generation.limits.maxCharge + 2;
  const auto& carriers = generation.carriers;
  const auto& neutrals = generation.neutrals;

  struct CarrierSum {
    chemistry::Formula change;
    int charge;
  };
  std::vector<CarrierSum> carrierSums;
  std::vector<int> counts(carriers.size(), 0);
  auto carrierStep = [&](auto& self, std::size_t at, int units) -> void {
    if (tooMany || ++steps > maxSteps) {
      tooMany = true;
      return;
    }
    if (at == carriers.size()) {
      CarrierSum sum{{}, 0};
      for (std::size_t i = 0; i < carriers.size(); ++i) {
        sum.change.Add(carriers[i].change, counts[i]);
        sum.charge += counts[i] * carriers[i].charge;
      }
      if (sum.charge * modeSign > 0 && std::abs(sum.charge) <= generation.limits.maxCharge)
        carrierSums.push_back(std::move(sum));
      return;
    }
    for (int count = 0; units + count <= maxCarrierUnits; ++count) {
      // One carrier gained and lost in the same ion cancels out: never both.
      bool opposed = false;
      for (std::size_t i = 0; i < at && count > 0; ++i)
        opposed = opposed || (counts[i] > 0 && (carriers[i].change + carriers[at].change).IsEmpty());
      if (opposed) break;
      counts[at] = count;
      self(self, at + 1, units + count);
    }
    counts[at] = 0;
  };
  carrierStep(carrierStep, 0, 0);

  struct NeutralSum {
    chemistry::Formula change;
    int units;
  };
  std::vector<NeutralSum> neutralSums;
  std::vector<int> neutralCounts(neutrals.size(), 0);
  auto neutralStep = [&](auto& self, std::size_t at, int units) -> void {
    if (tooMany || ++steps > maxSteps) {
      tooMany = true;
      return;
    }
    if (at == neutrals.size()) {
      NeutralSum sum{{}, units};
      for (std::size_t i = 0; i < neutrals.size(); ++i) sum.change.Add(neutrals[i].formula, neutralCounts[i]);
      neutralSums.push_back(std::move(sum));
      return;
    }
    for (int count = neutrals[at].minCount; count <= neutrals[at].maxCount; ++count) {
      if (units + std::abs(count) > generation.maxNeutralUnits) continue;
      neutralCounts[at] = count;
      self(self, at + 1, units + std::abs(count));
    }
    neutralCounts[at] = 0;
  };
  neutralStep(neutralStep, 0, 0);
  const auto refusal = [] {
    return Failure{QStringLiteral("the generated list would hold more than %1 ions; give fewer carriers, smaller "
                                  "counts or lower limits")
                       .arg(kMaxGeneratedIons),
                   FailureKind::kRefused};
  };
  if (tooMany || static_cast<double>(carrierSums.size()) * static_cast<double>(neutralSums.size()) *
                         generation.limits.maxMultimer > static_cast<double>(kMaxGeneratedIons))
    return refusal();

  std::map<SpeciesKey, double> shippedPriors;
  for (const IonEntry& entry : DefaultIonList(polarity)) shippedPriors.emplace(KeyOf(entry.species), entry.prior);

  IonList list;
  std::map<SpeciesKey, std::size_t> index;
  for (int multimer = 1; multimer <= generation.limits.maxMultimer; ++multimer) {
    for (const CarrierSum& carrier : carrierSums) {
      for (const NeutralSum& neutral : neutralSums) {
        chemistry::IonSpecies species{multimer, carrier.change + neutral.change, carrier.charge};
        const SpeciesKey key = KeyOf(species);
        if (index.count(key) != 0) continue;
        const auto shipped = shippedPriors.find(key);
        const double prior =
            shipped != shippedPriors.end() ? shipped->second : kGeneratedPrior * std::pow(0.5, neutral.units);
        index.emplace(key, list.size());
        if (list.size() == kMaxGeneratedIons) return refusal();
        list.push_back(MakeIonEntry(species, prior));
      }
    }
  }
  std::stable_sort(list.begin(), list.end(), [](const IonEntry& a, const IonEntry& b) {
    return std::tuple(a.species.multimer, std::abs(a.species.charge), a.deltaMass) <
           std::tuple(b.species.multimer, std::abs(b.species.charge), b.deltaMass);
  });
  return list;
}

NominalIonList MakeNominalIonList(const std::vector<NominalSpecies>& species, int minMultimer, int maxMultimer,
                                  int charge) {
  NominalIonList list;
  if (charge == 0) return list;
  std::vector<int> counts(species.size() + 1, 0);
  auto step = [&](auto& self, std::size_t at, int chargeSum, long long massSum) -> void {
    if (at == species.size()) {
      if (chargeSum != charge) return;
      IonEntry entry;
      entry.species.multimer = counts[0];
      entry.species.charge = charge;
      // The electrons that the m/z takes off are given back, so the ion weighs the whole sum.
      entry.deltaMass = static_cast<double>(massSum) + charge * chemistry::kElectronMass;
      entry.prior = 1;
      QString notation = counts[0] == 1 ? QStringLiteral("[M") : QStringLiteral("[%1M").arg(counts[0]);
      for (std::size_t i = 0; i < species.size(); ++i) {
        const int count = counts[i + 1];
        if (count == 0) continue;
        notation += count > 0 ? u'+' : u'-';
        if (std::abs(count) != 1) notation += QString::number(std::abs(count));
        notation += species[i].name;
      }
      notation += u']';
      if (std::abs(charge) != 1) notation += QString::number(std::abs(charge));
      notation += charge > 0 ? u'+' : u'-';
      entry.notation = notation;
      list.ions.push_back(std::move(entry));
      list.counts.push_back(counts);
      return;
    }
    for (int count = species[at].minCount; count <= species[at].maxCount; ++count) {
      counts[at + 1] = count;
      self(self, at + 1, chargeSum + count * species[at].charge,
           massSum + static_cast<long long>(count) * species[at].mass);
    }
    counts[at + 1] = 0;
  };
  for (int multimer = std::max(1, minMultimer); multimer <= maxMultimer; ++multimer) {
    counts[0] = multimer;
    step(step, 0, 0, 0);
  }
  return list;
}

}  // namespace velmora::explain
