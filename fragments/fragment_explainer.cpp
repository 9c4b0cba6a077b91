#include "fragment_explainer.h"

#include "decomposer.h"
#include "element_ranges.h"
#include "elements.h"
#include "formula_rules.h"
#include "mass_window.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace velmora::fragments {
namespace {

using Counts = std::vector<int>;
using spectra::Peak;

constexpr double kCarbon13Spacing = 1.003355;
constexpr double kIsotopeSlack = 0.0015;  // Da: isotopologues unresolved at ordinary resolution

struct Candidate {
  Counts counts;
  double theoretical = 0;
  bool oddElectron = false;
};

chemistry::Formula FormulaOf(const formula::ElementRanges& ranges, const Counts& counts) {
  chemistry::Formula f;
  for (std::size_t i = 0; i < ranges.size(); ++i) f.Add(ranges[i].element->symbol, counts[i]);
  return f;
}

int CarbonCount(const formula::ElementRanges& ranges, const Counts& counts) {
  for (std::size_t i = 0; i < ranges.size(); ++i)
    if (ranges[i].element->symbol == "C") return counts[i];
  return 0;
}

}  // namespace

// The listed losses over the elements that they hold, and the chains of
// them found so far by the difference they make.
struct FragmentReader::Chains {
  std::vector<std::string> elements;  // of the losses, in symbol order
  std::vector<Counts> losses;         // over elements, for the losses of some atoms
  std::vector<int> positions;         // their positions in the list
  std::map<Counts, std::vector<int>> byCounts;  // list positions, ascending
  std::map<Counts, std::optional<std::vector<int>>> found;

  explicit Chains(const LossList& list) {
    for (const NeutralLoss& loss : list)
      for (const chemistry::ElementCount& e : loss.formula.Counts())
        if (std::find(elements.begin(), elements.end(), e.symbol) == elements.end()) elements.push_back(e.symbol);
    std::sort(elements.begin(), elements.end());
    for (std::size_t i = 0; i < list.size(); ++i) {
      Counts counts(elements.size(), 0);
      bool possible = true;
      int atoms = 0;
      for (const chemistry::ElementCount& e : list[i].formula.Counts()) {
        possible = possible && e.count >= 0;
        counts[static_cast<std::size_t>(std::find(elements.begin(), elements.end(), e.symbol) - elements.begin())] = e.count;
        atoms += e.count;
      }
      if (!possible || atoms <= 0) continue;
      byCounts[counts].push_back(static_cast<int>(i));
      losses.push_back(std::move(counts));
      positions.push_back(static_cast<int>(i));
    }
  }

  // The shortest chain of at most `most` listed losses whose atoms add up to
  // the difference (over the loss elements), the first in list order among
  // the shortest.
  const std::optional<std::vector<int>>& For(const Counts& difference, int most) {
    const auto kept = found.find(difference);
    if (kept != found.end()) return kept->second;
    std::optional<std::vector<int>> chain;
    if (std::any_of(difference.begin(), difference.end(), [](int n) { return n > 0; })) {
      std::vector<int> steps;
      Counts rest = difference;
      for (int length = 1; length <= most && !chain; ++length)
        if (Search(rest, 0, length, steps)) chain = steps;
    }
    return found.emplace(difference, std::move(chain)).first->second;
  }

  // The first chain of exactly `left` more losses, from the loss at `first`
  // (an index into losses) on, that takes rest to nothing.
  bool Search(Counts& rest, std::size_t first, int left, std::vector<int>& steps) const {
    if (left == 1) {
      const auto it = byCounts.find(rest);
      if (it == byCounts.end()) return false;
      const auto at = std::lower_bound(it->second.begin(), it->second.end(), positions[first]);
      if (at == it->second.end()) return false;
      steps.push_back(*at);
      return true;
    }
    for (std::size_t i = first; i < losses.size(); ++i) {
      bool fits = true;
      for (std::size_t e = 0; e < rest.size() && fits; ++e) fits = rest[e] >= losses[i][e];
      if (!fits) continue;
      for (std::size_t e = 0; e < rest.size(); ++e) rest[e] -= losses[i][e];
      steps.push_back(positions[i]);
      const bool done = Search(rest, i, left - 1, steps);
      for (std::size_t e = 0; e < rest.size(); ++e) rest[e] += losses[i][e];
      if (done) return true;
      steps.pop_back();
    }
    return false;
  }
};

namespace {

// One precursor's elements, each from 0 to its count, and the losses it can lose.
struct Bound {
  formula::ElementRanges ranges;
  std::optional<formula::Decomposer> decomposer;
  std::vector<Counts> losses;  // in the precursor's element order
  std::vector<int> positions;  // their positions in the list
  std::vector<double> masses;
  std::vector<int> lossElement;  // per element of the precursor, its place among the loss elements or -1

  static std::optional<Failure> Create(Bound& bound, const chemistry::Formula& atoms, const LossList& list,
                                       const std::vector<std::string>& lossElements) {
    for (const chemistry::ElementCount& e : atoms.Counts()) {
      const chemistry::Element* element = chemistry::FindElement(e.symbol);
      if (!element) return Failure{QStringLiteral("the precursor holds an unknown element %1").arg(QString::fromStdString(e.symbol))};
      bound.ranges.push_back({element, 0, e.count});
      const auto at = std::find(lossElements.begin(), lossElements.end(), e.symbol);
      bound.lossElement.push_back(at == lossElements.end() ? -1 : static_cast<int>(at - lossElements.begin()));
    }
    auto decomposer = formula::Decomposer::Create(bound.ranges);
    if (!decomposer) return decomposer.failure();
    bound.decomposer.emplace(std::move(*decomposer));
    // A loss with an element the precursor lacks can never be lost.
    for (std::size_t i = 0; i < list.size(); ++i) {
      Counts loss(bound.ranges.size(), 0);
      bool possible = true;
      int atomCount = 0;
      for (const chemistry::ElementCount& e : list[i].formula.Counts()) {
        const auto at = std::find_if(bound.ranges.begin(), bound.ranges.end(),
                                     [&](const formula::ElementRange& r) { return r.element->symbol == e.symbol; });
        if (at == bound.ranges.end()) {
          possible = false;
          break;
        }
        loss[static_cast<std::size_t>(at - bound.ranges.begin())] = e.count;
        atomCount += e.count;
      }
      if (possible && atomCount > 0) {
        bound.losses.push_back(std::move(loss));
        bound.positions.push_back(static_cast<int>(i));
        bound.masses.push_back(list[i].mass);
      }
    }
    return std::nullopt;
  }
};

// "H2O+2CO": the losses in list order, a repeated one with its count.
QString ChainText(const LossList& list, std::vector<int> chain) {
  std::sort(chain.begin(), chain.end());
  QStringList parts;
  for (std::size_t i = 0; i < chain.size();) {
    std::size_t j = i;
    while (j < chain.size() && chain[j] == chain[i]) ++j;
    const QString& name = list[static_cast<std::size_t>(chain[i])].name;
    parts.push_back(j - i > 1 ? QString::number(j - i) + name : name);
    i = j;
  }
  return parts.join(u'+');
}

}  // namespace

QString FragmentNotation(const FragmentMatch& match) {
  QString text = chemistry::HillNotation(match.atoms);
  if (match.oddElectron) text += QChar(0x2022);
  const int size = std::abs(match.charge);
  if (size > 1) text += QString::number(size);
  text += match.charge < 0 ? u'-' : u'+';
  return text;
}

FragmentReader::FragmentReader(std::span<const Peak> peaks, const LossList& losses, const FragmentSettings& settings)
    : peaks_(peaks), losses_(losses), settings_(settings), chains_(std::make_unique<Chains>(losses)) {}

FragmentReader::~FragmentReader() = default;

Expected<FragmentExplanation> ExplainFragments(std::span<const Peak> peaks, const PrecursorIon& precursorIon,
                                               const LossList& losses, const FragmentSettings& settings) {
  FragmentReader reader(peaks, losses, settings);
  return reader.Explain(precursorIon);
}

Expected<FragmentExplanation> FragmentReader::Explain(const PrecursorIon& precursorIon) {
  const FragmentSettings& settings = settings_;
  const std::span<const Peak> peaks = peaks_;
  if (precursorIon.charge == 0) return Failure{QStringLiteral("the precursor ion must carry a charge"), FailureKind::kRefused};
  if (precursorIon.atoms.IsEmpty() || precursorIon.atoms.HasNegativeCount())
    return Failure{QStringLiteral("the precursor ion must hold atoms and lose none it lacks"), FailureKind::kRefused};
  if (!(settings.tolerance.value > 0)) return Failure{chemistry::NoErrorAllowedMessage(settings.tolerance), FailureKind::kRefused};

  for (const chemistry::ElementCount& e : precursorIon.atoms.Counts()) {
    if (!chemistry::FindElement(e.symbol))
      return Failure{QStringLiteral("the precursor holds an unknown element %1").arg(QString::fromStdString(e.symbol))};
  }
  Bound precursor;
  if (auto failure = Bound::Create(precursor, precursorIon.atoms, losses_, chains_->elements)) return *failure;
  const formula::ElementRanges& ranges = precursor.ranges;
  Counts counts;
  for (const chemistry::ElementCount& e : precursorIon.atoms.Counts()) counts.push_back(e.count);
  const formula::FormulaRules rules(ranges, formula::RuleSet::None());
  const int mostLosses = std::max(0, settings.mostLosses);

  const int sign = precursorIon.charge < 0 ? -1 : 1;
  const double precursorEdge = precursorIon.mz - settings.tolerance.AbsoluteAt(precursorIon.mz);

  FragmentExplanation answer;
  // The fragment peaks and their candidates, heaviest first.
  std::vector<std::size_t> fragmentPeaks;
  for (std::size_t k = 0; k < peaks.size(); ++k)
    if (peaks[k].mz < precursorEdge && peaks[k].intensity > 0) fragmentPeaks.push_back(k);
  answer.fragmentPeaks = fragmentPeaks.size();
  for (const std::size_t k : fragmentPeaks) answer.fragmentIntensity += peaks[k].intensity;
  if (fragmentPeaks.empty()) return answer;

  const double electrons = sign * chemistry::kElectronMass;
  std::map<std::size_t, std::vector<Candidate>> candidates;
  for (const std::size_t k : fragmentPeaks) {
    const formula::MassWindow mz = formula::TheoreticalWindow(peaks[k].mz, settings.tolerance);
    std::vector<Candidate>& list = candidates[k];
    precursor.decomposer->Decompose({mz.lowest + electrons, mz.highest + electrons}, [&](std::span<const int> c, double mass) {
      const double theoretical = mass - electrons;
      if (!settings.tolerance.Accepts(peaks[k].mz, theoretical)) return;
      const double rdbe = rules.Rdbe(c);
      if (rdbe < -0.5) return;
      list.push_back({Counts(c.begin(), c.end()), theoretical, std::abs(rdbe - std::round(rdbe)) < 0.25});
    });
  }

  std::map<std::size_t, FragmentMatch> chosen;
  std::map<std::size_t, Counts> chosenCounts;
  // The formulas chosen so far, walking down in m/z, with their chains of
  // losses from the precursor (none for a fragment that no listed loss reaches).
  std::map<Counts, std::optional<std::vector<int>>> heavier;
  const auto closer = [&](std::size_t k, const Candidate& a, const Candidate& b) {
    return std::abs(peaks[k].mz - a.theoretical) < std::abs(peaks[k].mz - b.theoretical);
  };
  const auto match = [&](std::size_t k, const Candidate& c) {
    FragmentMatch m;
    m.peak = k;
    m.atoms = FormulaOf(ranges, c.counts);
    m.charge = sign;
    m.oddElectron = c.oddElectron;
    m.theoreticalMz = c.theoretical;
    m.errorPpm = chemistry::ErrorPpm(peaks[k].mz, c.theoretical);
    m.errorMilliDalton = chemistry::ErrorMilliDalton(peaks[k].mz, c.theoretical);
    return m;
  };
  // How a candidate is reached from a heavier chosen fragment by one listed
  // loss, the smallest such step: that fragment's chain and the loss, or an
  // empty optional when the fragment has no chain; nothing when no chosen
  // fragment leads to it.
  Counts up(counts.size(), 0);
  const auto fromHeavier = [&](const Candidate& c) -> std::optional<std::optional<std::vector<int>>> {
    if (heavier.empty()) return std::nullopt;
    const std::optional<std::vector<int>>* found = nullptr;
    std::size_t foundLoss = 0;
    double bestStep = 0;
    for (std::size_t i = 0; i < precursor.losses.size(); ++i) {
      // Only a subformula of the precursor can have been chosen.
      bool within = true;
      for (std::size_t e = 0; e < up.size() && within; ++e) {
        up[e] = c.counts[e] + precursor.losses[i][e];
        within = up[e] <= counts[e];
      }
      if (!within) continue;
      const auto it = heavier.find(up);
      if (it == heavier.end()) continue;
      const double step = precursor.masses[i];
      if (found && step >= bestStep) continue;
      bestStep = step;
      found = &it->second;
      foundLoss = i;
    }
    if (!found) return std::nullopt;
    if (!*found) return std::optional<std::vector<int>>();
    std::vector<int> chain = **found;
    chain.push_back(precursor.positions[foundLoss]);
    return std::optional<std::vector<int>>(std::move(chain));
  };
  Counts difference(chains_->elements.size(), 0);
  std::vector<char> stepsDown;  // per candidate of the peak: a heavier chosen fragment leads to it
  for (auto it = fragmentPeaks.rbegin(); it != fragmentPeaks.rend(); ++it) {
    const std::size_t k = *it;
    const std::vector<Candidate>& list = candidates[k];
    if (list.empty()) continue;
    // Rule 1: reached from the precursor by listed losses, through a chosen
    // fragment where one leads to it.
    const Candidate* best = nullptr;
    std::optional<std::vector<int>> chain;
    stepsDown.assign(list.size(), 0);
    for (std::size_t n = 0; n < list.size(); ++n) {
      const Candidate& c = list[n];
      std::optional<std::vector<int>> own;
      const auto step = fromHeavier(c);
      stepsDown[n] = step ? 1 : 0;
      if (step && *step) own = **step;
      else {
        // The difference over the loss elements: none where the fragment
        // lacks an element that no loss holds.
        std::fill(difference.begin(), difference.end(), 0);
        bool reachable = true;
        for (std::size_t e = 0; e < counts.size(); ++e) {
          const int lost = counts[e] - c.counts[e];
          if (lost == 0) continue;
          if (precursor.lossElement[e] < 0) reachable = false;
          else difference[static_cast<std::size_t>(precursor.lossElement[e])] = lost;
        }
        if (reachable) own = chains_->For(difference, mostLosses);
      }
      if (own && (!best || closer(k, c, *best))) {
        best = &c;
        chain = std::move(own);
      }
    }
    bool chained = best != nullptr;
    if (!best) {  // rule 3
      for (std::size_t n = 0; n < list.size(); ++n)
        if (stepsDown[n] && (!best || closer(k, list[n], *best))) best = &list[n];
      chained = best != nullptr;
    }
    if (!best) {  // rule 4
      for (const Candidate& c : list)
        if (!best || (c.oddElectron != best->oddElectron ? !c.oddElectron : closer(k, c, *best))) best = &c;
    }
    FragmentMatch m = match(k, *best);
    if (chain) m.loss = ChainText(losses_, *chain);
    m.chained = chained;
    chosen.emplace(k, std::move(m));
    chosenCounts.emplace(k, best->counts);
    heavier.emplace(best->counts, chain);
  }

  // The 13C peaks, walking up: a peak not read by losses that stands one
  // carbon isotope above an explained lighter fragment is that fragment's.
  for (const std::size_t k : fragmentPeaks) {
    const auto own = chosen.find(k);
    if (own != chosen.end() && !own->second.loss.isEmpty()) continue;
    const double slack = 2 * settings.tolerance.AbsoluteAt(peaks[k].mz) + kIsotopeSlack;
    for (const std::size_t j : fragmentPeaks) {
      if (j >= k) break;
      const auto lighter = chosen.find(j);
      if (lighter == chosen.end() || lighter->second.isotope != 0) continue;
      const double spacing = kCarbon13Spacing / std::abs(sign);
      if (std::abs(peaks[k].mz - peaks[j].mz - spacing) > slack) continue;
      const int carbons = CarbonCount(ranges, chosenCounts[j]);
      if (carbons == 0) continue;
      const double ratio = peaks[j].intensity > 0 ? peaks[k].intensity / peaks[j].intensity : 1e300;
      if (ratio > 1.5 * 0.0107 * carbons + 0.1) continue;
      FragmentMatch m = lighter->second;
      m.peak = k;
      m.isotope = 1;
      m.theoreticalMz = lighter->second.theoreticalMz + kCarbon13Spacing;
      m.errorPpm = chemistry::ErrorPpm(peaks[k].mz, m.theoreticalMz);
      m.errorMilliDalton = chemistry::ErrorMilliDalton(peaks[k].mz, m.theoreticalMz);
      chosen[k] = std::move(m);
      break;
    }
  }

  double explained = 0;
  double plain = 0;
  double chainedWeight = 0;
  for (auto& [k, m] : chosen) {
    double weight = peaks[k].intensity;
    plain += weight;
    if (m.isotope == 0) {
      const double error = (peaks[k].mz - m.theoreticalMz) / settings.tolerance.AbsoluteAt(m.theoreticalMz);
      weight *= std::max(0.0, 1 - error * error / 2);
    }
    explained += weight;
    if (m.chained) chainedWeight += weight;
    answer.matches.push_back(std::move(m));
  }
  answer.explainedShare = explained / answer.fragmentIntensity;
  answer.explainedIntensityShare = plain / answer.fragmentIntensity;
  answer.chainedShare = chainedWeight / answer.fragmentIntensity;
  answer.score = -kExplainedWeight * (1 - answer.explainedShare) -
                 kChainWeight * (answer.explainedShare - answer.chainedShare);
  return answer;
}

}  // namespace velmora::fragments
