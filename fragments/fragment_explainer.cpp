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

// The subformulas of the precursor, with the listed-loss chains that lead to them.
class Precursor {
 public:
  Precursor(formula::ElementRanges ranges, Counts counts) : ranges_(std::move(ranges)), counts_(std::move(counts)) {}

  const formula::ElementRanges& ranges() const { return ranges_; }
  const Counts& counts() const { return counts_; }

  // The losses as count vectors in the precursor's element order; a loss
  // with an element the precursor lacks can never be lost.
  void SetLosses(const LossList& losses, int most) {
    for (std::size_t i = 0; i < losses.size(); ++i) {
      Counts loss(ranges_.size(), 0);
      bool possible = true;
      int atoms = 0;
      for (const chemistry::ElementCount& e : losses[i].formula.Counts()) {
        const auto at = std::find_if(ranges_.begin(), ranges_.end(),
                                     [&](const formula::ElementRange& r) { return r.element->symbol == e.symbol; });
        if (at == ranges_.end()) {
          possible = false;
          break;
        }
        loss[static_cast<std::size_t>(at - ranges_.begin())] = e.count;
        atoms += e.count;
      }
      if (possible && atoms > 0) {
        losses_.push_back(std::move(loss));
        names_.push_back(losses[i].name);
        masses_.push_back(losses[i].mass);
      }
    }
    std::vector<int> chain;
    Chain(counts_, 0, most, chain);
  }

  // The shortest chain of listed losses from the precursor to the fragment.
  const std::vector<int>* ChainTo(const Counts& fragment) const {
    const auto it = chains_.find(fragment);
    return it == chains_.end() ? nullptr : &it->second;
  }

  const std::vector<Counts>& losses() const { return losses_; }
  double LossMass(std::size_t i) const { return masses_[i]; }

  // "H2O+2CO": the losses in list order, a repeated one with its count.
  QString ChainText(std::vector<int> chain) const {
    std::sort(chain.begin(), chain.end());
    QStringList parts;
    for (std::size_t i = 0; i < chain.size();) {
      std::size_t j = i;
      while (j < chain.size() && chain[j] == chain[i]) ++j;
      const QString& name = names_[static_cast<std::size_t>(chain[i])];
      parts.push_back(j - i > 1 ? QString::number(j - i) + name : name);
      i = j;
    }
    return parts.join(u'+');
  }

 private:
  void Chain(const Counts& from, std::size_t first, int left, std::vector<int>& chain) {
    if (!chain.empty()) {
      bool atoms = false;
      for (const int n : from) atoms = atoms || n > 0;
      const auto it = chains_.find(from);
      if (atoms && (it == chains_.end() || it->second.size() > chain.size())) chains_[from] = chain;
    }
    if (left == 0) return;
    for (std::size_t i = first; i < losses_.size(); ++i) {
      Counts rest = from;
      bool fits = true;
      for (std::size_t e = 0; e < rest.size(); ++e) {
        rest[e] -= losses_[i][e];
        fits = fits && rest[e] >= 0;
      }
      if (!fits) continue;
      chain.push_back(static_cast<int>(i));
      Chain(rest, i, left - 1, chain);
      chain.pop_back();
    }
  }

  formula::ElementRanges ranges_;
  Counts counts_;
  std::vector<Counts> losses_;
  QStringList names_;
  std::vector<double> masses_;
  std::map<Counts, std::vector<int>> chains_;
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

QString FragmentNotation(const FragmentMatch& match) {
  QString text = chemistry::HillNotation(match.atoms);
  if (match.oddElectron) text += QChar(0x2022);
  const int size = std::abs(match.charge);
  if (size > 1) text += QString::number(size);
  text += match.charge < 0 ? u'-' : u'+';
  return text;
}

Expected<FragmentExplanation> ExplainFragments(std::span<const Peak> peaks, const PrecursorIon& precursorIon,
                                               const LossList& losses, const FragmentSettings& settings) {
  if (precursorIon.charge == 0) return Failure{QStringLiteral("the precursor ion must carry a charge"), FailureKind::kRefused};
  if (precursorIon.atoms.IsEmpty() || precursorIon.atoms.HasNegativeCount())
    return Failure{QStringLiteral("the precursor ion must hold atoms and lose none it lacks"), FailureKind::kRefused};
  if (!(settings.tolerance.value > 0)) return Failure{chemistry::NoErrorAllowedMessage(settings.tolerance), FailureKind::kRefused};

  formula::ElementRanges ranges;
  Counts counts;
  for (const chemistry::ElementCount& e : precursorIon.atoms.Counts()) {
    const chemistry::Element* element = chemistry::FindElement(e.symbol);
    if (!element) return Failure{QStringLiteral("the precursor holds an unknown element %1").arg(QString::fromStdString(e.symbol))};
    ranges.push_back({element, 0, e.count});
    counts.push_back(e.count);
  }
  auto decomposer = formula::Decomposer::Create(ranges);
  if (!decomposer) return decomposer.failure();
  Precursor precursor(ranges, counts);
  precursor.SetLosses(losses, settings.mostLosses);
  const formula::FormulaRules rules(ranges, formula::RuleSet::None());

  const int sign = precursorIon.charge < 0 ? -1 : 1;
  const double electrons = sign * chemistry::kElectronMass;
  const double precursorEdge = precursorIon.mz - settings.tolerance.AbsoluteAt(precursorIon.mz);

  FragmentExplanation answer;
  // The fragment peaks and their candidates, heaviest first.
  std::vector<std::size_t> fragmentPeaks;
  for (std::size_t k = 0; k < peaks.size(); ++k)
    if (peaks[k].mz < precursorEdge && peaks[k].intensity > 0) fragmentPeaks.push_back(k);
  answer.fragmentPeaks = fragmentPeaks.size();
  for (const std::size_t k : fragmentPeaks) answer.fragmentIntensity += peaks[k].intensity;
  if (fragmentPeaks.empty()) return answer;

  std::map<std::size_t, std::vector<Candidate>> candidates;
  for (const std::size_t k : fragmentPeaks) {
    const formula::MassWindow mz = formula::TheoreticalWindow(peaks[k].mz, settings.tolerance);
    std::vector<Candidate>& list = candidates[k];
    decomposer->Decompose({mz.lowest + electrons, mz.highest + electrons}, [&](std::span<const int> c, double mass) {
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
  const auto fromHeavier = [&](const Candidate& c) -> std::optional<std::optional<std::vector<int>>> {
    std::optional<std::optional<std::vector<int>>> best;
    double bestStep = 0;
    for (std::size_t i = 0; i < precursor.losses().size(); ++i) {
      Counts up = c.counts;
      for (std::size_t e = 0; e < up.size(); ++e) up[e] += precursor.losses()[i][e];
      const auto it = heavier.find(up);
      if (it == heavier.end()) continue;
      const double step = precursor.LossMass(i);
      if (best && step >= bestStep) continue;
      bestStep = step;
      if (!it->second) {
        best.emplace();
        continue;
      }
      std::vector<int> chain = *it->second;
      chain.push_back(static_cast<int>(i));
      best = std::optional<std::vector<int>>(std::move(chain));
    }
    return best;
  };
  for (auto it = fragmentPeaks.rbegin(); it != fragmentPeaks.rend(); ++it) {
    const std::size_t k = *it;
    const std::vector<Candidate>& list = candidates[k];
    if (list.empty()) continue;
    // Rule 1: reached from the precursor by listed losses, through a chosen
    // fragment where one leads to it.
    const Candidate* best = nullptr;
    std::optional<std::vector<int>> chain;
    for (const Candidate& c : list) {
      std::optional<std::vector<int>> own;
      const auto step = fromHeavier(c);
      if (step && *step) own = **step;
      else if (const std::vector<int>* direct = precursor.ChainTo(c.counts)) own = *direct;
      if (own && (!best || closer(k, c, *best))) {
        best = &c;
        chain = std::move(own);
      }
    }
    bool chained = best != nullptr;
    if (!best) {  // rule 3
      for (const Candidate& c : list)
        if (fromHeavier(c) && (!best || closer(k, c, *best))) best = &c;
      chained = best != nullptr;
    }
    if (!best) {  // rule 4
      for (const Candidate& c : list)
        if (!best || (c.oddElectron != best->oddElectron ? !c.oddElectron : closer(k, c, *best))) best = &c;
    }
    FragmentMatch m = match(k, *best);
    if (chain) m.loss = precursor.ChainText(*chain);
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
