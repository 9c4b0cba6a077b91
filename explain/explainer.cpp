#include "explainer.h"

#include "isotope_envelopes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <tuple>

namespace velmora::explain {
namespace {

constexpr double kPeakEvidence = 5;
constexpr double kIntensityWeight = 2;
// What an error costs, in units of (error / tolerance)². A window of up to
// 10 mDa (a high-resolution instrument's) is where true peaks fall and a
// chance peak rarely does, so its error costs at most 1. A wider window is
// hit by chance peaks all over while true peaks sit near its middle: the
// weight grows with the width, to the whole evidence of a peak (5) at
// 50 mDa and beyond, so that at 0.1 Da many peaks at the window's edge do not
// outweigh a few that fit.
constexpr double kNarrowWindow = 0.010;  // Da
double ErrorWeight(double window) { return std::clamp(window / kNarrowWindow, 1.0, kPeakEvidence); }
constexpr double kIsotopeCredit = 0.5;
constexpr double kEdgeSlack = 1e-9;  // Da: far below any tolerance, far above the rounding of a mass
constexpr double kScoreResolution = 1e4;  // scores are compared as printed, to 4 decimals

using spectra::Peak;

std::int64_t ScoreKey(double score) { return std::llround(score * kScoreResolution); }

// The one score of an explained peak (see explainer.h), from the log of its
// ion's prior, its error and the tolerance's width in Da where it stands.
double Evidence(double logPrior, double relativeIntensity, double error = 0, double window = 1) {
  const double relative = window > 0 ? error / window : 0;
  return kPeakEvidence + logPrior + kIntensityWeight * std::sqrt(std::max(0.0, relativeIntensity)) -
         ErrorWeight(window) * relative * relative;
}

// How many of the ranked scores are shown: the first `top`, and after them
// every one that ties with the last shown, so the top never cuts a run of
// equal scores.
template <typename ScoreAt>
std::size_t ShownCount(std::size_t count, int top, ScoreAt scoreAt) {
  std::size_t shown = 0;
  while (shown < count &&
         (static_cast<int>(shown) < top || ScoreKey(scoreAt(shown)) == ScoreKey(scoreAt(shown - 1))))
    ++shown;
  return shown;
}

// The peaks within the tolerance of a theoretical m/z, as an index range.
std::pair<std::size_t, std::size_t> PeaksNear(const std::vector<Peak>& peaks, double mz, double window) {
  const auto low = std::lower_bound(peaks.begin(), peaks.end(), mz - window,
                                    [](const Peak& p, double value) { return p.mz < value; });
  auto high = low;
  while (high != peaks.end() && high->mz <= mz + window) ++high;
  return {static_cast<std::size_t>(low - peaks.begin()), static_cast<std::size_t>(high - peaks.begin())};
}

class Engine {
 public:
  Engine(const ExplainRequest& request, std::vector<Peak> peaks, std::optional<double> precursorMz,
         std::optional<int> precursorCharge)
      : request_(request), peaks_(std::move(peaks)), precursorMz_(precursorMz), precursorCharge_(precursorCharge) {
    logPriors_.reserve(request_.ions.size());
    for (const IonEntry& ion : request_.ions) logPriors_.push_back(std::log(ion.prior));
    for (const Peak& peak : peaks_) maxIntensity_ = std::max(maxIntensity_, peak.intensity);
    // Fragments are never explained as adducts, so an MS2 spectrum needs no envelopes.
    if (request_.isotopes && !precursorMz_) {
      envelopes_ = FindEnvelopes(peaks_, request_.tolerance, request_.maxCharge);
    } else {
      envelopes_.envelopes.resize(peaks_.size());
      envelopes_.monoisotopicOf.resize(peaks_.size());
    }
  }

  Explanation Run() {
    std::vector<Hypothesis> ranked;
    std::optional<double> known = request_.neutralMass;
    if (!known && request_.formula) known = chemistry::MonoisotopicMass(*request_.formula);
    if (precursorMz_) {
      ranked = known ? std::vector<Hypothesis>{KnownMass(*known, true)} : Precursor();
    } else if (known) {
      ranked = {KnownMass(*known, false)};
    } else {
      ranked = UnknownMass();
    }
    Explanation explanation;
    explanation.hypothesisCount = hypothesisCount_ ? hypothesisCount_ : ranked.size();
    explanation.hypotheses = std::move(ranked);
    std::vector<bool> explained(peaks_.size(), false);
    for (const Hypothesis& hypothesis : explanation.hypotheses)
      for (const PeakRow& row : hypothesis.rows) explained[row.peak] = true;
    for (std::size_t i = 0; i < peaks_.size(); ++i)
      if (!explained[i]) explanation.unexplained.push_back(i);
    explanation.peaks = std::move(peaks_);
    return explanation;
  }

 private:
  double Relative(std::size_t peak) const { return maxIntensity_ > 0 ? peaks_[peak].intensity / maxIntensity_ : 0; }

  PeakRow Row(std::size_t peak, std::size_t ion, int isotope, double theoretical) const {
    const double observed = peaks_[peak].mz;
    return PeakRow{peak, ion, isotope, theoretical, chemistry::ErrorPpm(observed, theoretical), chemistry::ErrorMilliDalton(observed, theoretical)};
  }

  // The score of a peak explained by an ion at a theoretical m/z.
  double Score(std::size_t peak, std::size_t ion, double theoretical) const {
    return Evidence(logPriors_[ion], Relative(peak), peaks_[peak].mz - theoretical,
                    request_.tolerance.AbsoluteAt(theoretical));
  }

  // How far below or above an observed m/z a theoretical one may stand. A
  // tolerance in ppm is of the theoretical value, so the reach below the
  // observed one is a little shorter: the shorter of the two keeps every
  // mass of a candidate's range within the tolerance.
  double Reach(double observed) const {
    const chemistry::Tolerance& t = request_.tolerance;
    return t.unit == chemistry::Tolerance::Unit::kPpm ? t.AbsoluteAt(observed) / (1 + t.value * 1e-6) : t.value;
  }

  // A mass settled at the edge of a range is within, whatever the rounding.
  bool Within(std::size_t peak, double theoretical) const {
    return std::abs(peaks_[peak].mz - theoretical) <= request_.tolerance.AbsoluteAt(theoretical) + kEdgeSlack;
  }

  // The isotope rows of an explained peak, after its own row.
  void AddIsotopeRows(const PeakRow& mono, std::vector<PeakRow>& rows) const {
    const Envelope& envelope = envelopes_.envelopes[mono.peak];
    const IonEntry& ion = request_.ions[mono.ion];
    const int size = std::abs(ion.species.charge);
    // A known mass may explain a peak by an ion of another charge than its envelope's.
    if (envelope.isotopes.empty() || envelope.charge != size) return;
    std::optional<chemistry::FormulaPattern> pattern;
    if (request_.formula) {
      auto cached = patterns_.find(mono.ion);
      if (cached == patterns_.end()) {
        chemistry::Formula ionFormula;
        ionFormula.Add(*request_.formula, ion.species.multimer);
        ionFormula.Add(ion.species.delta);
        cached = patterns_.emplace(mono.ion, chemistry::PatternOf(ionFormula, chemistry::kHalogenPatternLast)).first;
      }
      pattern = cached->second;
    }
    for (const IsotopePeak& isotope : envelope.isotopes) {
      double theoretical = mono.theoreticalMz + isotope.spacing / size;
      if (pattern) {
        // Resolved fine structure splits one +k peak in two: their sum is the pattern's.
        double intensity = 0;
        int pieces = 0;
        for (const IsotopePeak& other : envelope.isotopes)
          if (other.isotope == isotope.isotope) {
            intensity += peaks_[other.peak].intensity;
            ++pieces;
          }
        const double ratio = peaks_[mono.peak].intensity > 0 ? intensity / peaks_[mono.peak].intensity : 0;
        if (!FitsPattern(*pattern, isotope.isotope, ratio)) break;
        const double shift = pattern->mass[isotope.isotope] - pattern->mass[0];
        if (pieces == 1) theoretical = mono.theoreticalMz + shift / size;
      }
      rows.push_back(Row(isotope.peak, mono.ion, isotope.isotope, theoretical));
    }
  }

  // A known mass keeps its ion whatever charge the peak's envelope suggests:
  // the mass, not a possibly noisy envelope, says what the peak is.
  bool Usable(std::size_t peak) const { return !envelopes_.IsIsotopePeak(peak); }

  Hypothesis KnownMass(double mass, bool precursorOnly) {
    Hypothesis hypothesis;
    hypothesis.rank = 1;
    hypothesis.neutralMass = mass;
    std::vector<PeakRow> monos;
    for (std::size_t j = 0; j < request_.ions.size(); ++j) {
      const IonEntry& ion = request_.ions[j];
      if (!ChargeFitsPrecursor(ion) && precursorOnly) continue;
      const double theoretical = chemistry::IonMzOf(mass, ion.species.multimer, ion.deltaMass, ion.species.charge);
      if (theoretical <= 0) continue;
      const auto [begin, end] = PeaksNear(peaks_, theoretical, request_.tolerance.AbsoluteAt(theoretical));
      for (std::size_t k = begin; k < end; ++k) {
        if (precursorOnly && k != precursorPeak_) continue;
        if (!Usable(k)) continue;
        monos.push_back(Row(k, j, 0, theoretical));
      }
    }
    std::stable_sort(monos.begin(), monos.end(), [](const PeakRow& a, const PeakRow& b) { return a.peak < b.peak; });
    std::vector<double> best(peaks_.size(), -1e300);
    for (const PeakRow& mono : monos) {
      hypothesis.rows.push_back(mono);
      if (!precursorOnly) AddIsotopeRows(mono, hypothesis.rows);
      // The precursor's intensity says nothing of its ion.
      best[mono.peak] = std::max(best[mono.peak], precursorOnly ? Evidence(logPriors_[mono.ion], 0)
                                                                : Score(mono.peak, mono.ion, mono.theoreticalMz));
    }
    for (std::size_t k = 0; k < peaks_.size(); ++k) {
      if (best[k] <= -1e299) continue;
      ++hypothesis.explainedPeaks;
      hypothesis.score += best[k];
    }
    // Isotope peaks count once per explained peak, whichever ion explains it.
    std::vector<bool> counted(peaks_.size(), false);
    for (const PeakRow& row : hypothesis.rows)
      if (row.isotope > 0 && !counted[row.peak]) {
        counted[row.peak] = true;
        hypothesis.score += kIsotopeCredit;
      }
    return hypothesis;
  }

  bool ChargeFitsPrecursor(const IonEntry& ion) const {
    return !precursorCharge_ || *precursorCharge_ == ion.species.charge;
  }

  std::vector<Hypothesis> Precursor() {
    if (statedIon_) {
      std::vector<Hypothesis> stated = PrecursorHypotheses(*statedIon_);
      if (!stated.empty()) return stated;
    }
    return PrecursorHypotheses(std::nullopt);
  }

  // The hypotheses of every ion of the list, or of the one given.
  std::vector<Hypothesis> PrecursorHypotheses(std::optional<std::size_t> only) {
    const double mz = *precursorMz_;
    // Ranked first on what the order needs; only the shown ones are built.
    struct Light {
      double score;
      double mass;
      std::size_t ion;
    };
    std::vector<Light> all;
    all.reserve(request_.ions.size());
    for (std::size_t j = 0; j < request_.ions.size(); ++j) {
      const IonEntry& ion = request_.ions[j];
      if (only && j != *only) continue;
      if (!ChargeFitsPrecursor(ion)) continue;
      const double mass = chemistry::NeutralMassOf(mz, ion.species.multimer, ion.deltaMass, ion.species.charge);
      if (mass <= 0) continue;
      all.push_back({Evidence(logPriors_[j], 0), mass, j});
    }
    hypothesisCount_ = all.size();
    std::stable_sort(all.begin(), all.end(), [](const Light& a, const Light& b) {
      const auto ka = ScoreKey(a.score);
      const auto kb = ScoreKey(b.score);
      return ka != kb ? ka > kb : a.mass < b.mass;
    });
    std::vector<Hypothesis> shown;
    const std::size_t count = ShownCount(all.size(), request_.top, [&](std::size_t i) { return all[i].score; });
    for (std::size_t i = 0; i < count; ++i) {
      Hypothesis hypothesis;
      hypothesis.rank = static_cast<int>(i) + 1;
      hypothesis.neutralMass = all[i].mass;
      hypothesis.score = all[i].score;
      hypothesis.explainedPeaks = 1;
      hypothesis.rows.push_back(Row(precursorPeak_, all[i].ion, 0, mz));
      shown.push_back(std::move(hypothesis));
    }
    return shown;
  }

  struct Candidate {
    double mass;
    double halfWidth;  // the tolerance carried over to the neutral mass
    double weight;     // the peak's score at no error: the seed order
    std::uint32_t peak;
    std::uint32_t ion;
  };

  struct Event {
    double mass;
    double weight;  // positive where a candidate's range opens, negative where it closes
  };

  struct Draft {
    double mass = 0;
    double score = 0;
    int explained = 0;
    std::uint32_t begin = 0;  // accepted candidates in draftMembers_
    std::uint32_t end = 0;
    std::uint32_t alternativesEnd = 0;  // then the alternatives
  };

  std::vector<Hypothesis> UnknownMass() {
    candidates_ = Candidates();
    for (const Candidate& c : candidates_) maxHalfWidth_ = std::max(maxHalfWidth_, c.halfWidth);
    const std::vector<std::uint32_t> seeds = SeedOrder();
    std::vector<Draft> drafts;
    std::vector<std::uint32_t> near;
    std::vector<std::uint32_t> members;
    std::vector<char> peakUsed(peaks_.size(), 0);
    std::vector<char> ionUsed(request_.ions.size(), 0);
    Groups groups(candidates_.size());
    // Every candidate seeds a hypothesis; one whose candidates all belong to
    // a hypothesis seeded before (a stronger one) adds nothing and is left out.
    for (const std::uint32_t seed : seeds) {
      Settle(seed, near, members);
      if (groups.Contains(seed, members)) continue;
      groups.Add(members);
      drafts.push_back(MakeDraft(candidates_, members, peakUsed, ionUsed));
    }
    hypothesisCount_ = drafts.size();
    return Ranked(drafts);
  }

  // Every peak that is no isotope peak, by every ion its envelope's charge allows.
  std::vector<Candidate> Candidates() const {
    std::vector<Candidate> candidates;
    candidates.reserve(peaks_.size() * request_.ions.size());
    for (std::size_t k = 0; k < peaks_.size(); ++k) {
      if (envelopes_.IsIsotopePeak(k)) continue;
      const double mz = peaks_[k].mz;
      const double window = Reach(mz);
      const double relative = Relative(k);
      for (std::size_t j = 0; j < request_.ions.size(); ++j) {
        const IonEntry& ion = request_.ions[j];
        if (!envelopes_.AllowsCharge(k, ion.species.charge)) continue;
        const double mass = chemistry::NeutralMassOf(mz, ion.species.multimer, ion.deltaMass, ion.species.charge);
        if (mass <= 0) continue;
        const double size = std::abs(ion.species.charge);
        candidates.push_back({mass, window * size / ion.species.multimer, Evidence(logPriors_[j], relative),
                              static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(j)});
      }
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      return std::tie(a.mass, a.peak, a.ion) < std::tie(b.mass, b.peak, b.ion);
    });
    return candidates;
  }

  // The candidates by their score at no error, strongest first.
  std::vector<std::uint32_t> SeedOrder() const {
    std::vector<std::uint32_t> seeds(candidates_.size());
    std::iota(seeds.begin(), seeds.end(), 0u);
    std::stable_sort(seeds.begin(), seeds.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return candidates_[a].weight > candidates_[b].weight; });
    return seeds;
  }

  // Each candidate allows the neutral masses within its tolerance; the
  // hypothesis of a seed is the mass within the seed's range that the most
  // weight allows, and its members (sorted) the candidates that allow it.
  void Settle(std::uint32_t seed, std::vector<std::uint32_t>& near, std::vector<std::uint32_t>& members) {
    const Candidate& s = candidates_[seed];
    near.clear();
    const double from = s.mass - s.halfWidth;
    const double to = s.mass + s.halfWidth;
    std::uint32_t low = seed;
    while (low > 0 && candidates_[low - 1].mass >= from - maxHalfWidth_) --low;
    for (std::uint32_t at = low; at < candidates_.size() && candidates_[at].mass <= to + maxHalfWidth_; ++at) {
      const Candidate& c = candidates_[at];
      if (c.mass + c.halfWidth >= from && c.mass - c.halfWidth <= to) near.push_back(at);
    }
    const double best = near.size() > 1 ? MostAllowed(s.mass, from, to, near) : s.mass;
    members.clear();
    // The best point may be the very edge of a range: a rounding error must not leave it out.
    for (const std::uint32_t at : near)
      if (std::abs(candidates_[at].mass - best) <= candidates_[at].halfWidth + kEdgeSlack || at == seed)
        members.push_back(at);
    std::sort(members.begin(), members.end());
  }

  // The mass between from and to that the most weight of the near candidates
  // allows, of equal weights the one nearest the seed's.
  double MostAllowed(double seedMass, double from, double to, const std::vector<std::uint32_t>& near) {
    events_.clear();
    for (const std::uint32_t at : near) {
      const Candidate& c = candidates_[at];
      events_.push_back({std::max(from, c.mass - c.halfWidth), c.weight});
      events_.push_back({std::min(to, c.mass + c.halfWidth), -c.weight});
    }
    // Openings before closings at one mass, so touching ranges count together.
    std::sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
      return a.mass != b.mass ? a.mass < b.mass : a.weight > b.weight;
    });
    double best = seedMass;
    double weight = 0;
    double bestWeight = -1;
    for (std::size_t e = 0; e < events_.size(); ++e) {
      weight += events_[e].weight;
      if (events_[e].weight <= 0) continue;
      const bool last = e + 1 == events_.size() || events_[e + 1].mass != events_[e].mass || events_[e + 1].weight <= 0;
      if (!last) continue;
      // Between this opening and the next event the weight is constant; the
      // point of that stretch nearest the seed stands for it.
      const double stretchEnd = e + 1 < events_.size() ? events_[e + 1].mass : to;
      const double point = std::clamp(seedMass, events_[e].mass, stretchEnd);
      if (weight > bestWeight + 1e-12 ||
          (std::abs(weight - bestWeight) <= 1e-12 && std::abs(point - seedMass) < std::abs(best - seedMass))) {
        bestWeight = weight;
        best = point;
      }
    }
    return best;
  }

  // The member sets of the hypotheses made so far, each listed under every
  // candidate it holds.
  class Groups {
   public:
    explicit Groups(std::size_t candidates) : groupsOf_(candidates) {}
    bool Contains(std::uint32_t seed, const std::vector<std::uint32_t>& members) const {
      for (const std::uint32_t group : groupsOf_[seed]) {
        const auto begin = members_.begin() + begin_[group];
        const auto end = members_.begin() + (group + 1 < begin_.size() ? begin_[group + 1] : members_.size());
        if (std::includes(begin, end, members.begin(), members.end())) return true;
      }
      return false;
    }
    void Add(const std::vector<std::uint32_t>& members) {
      const auto group = static_cast<std::uint32_t>(begin_.size());
      begin_.push_back(static_cast<std::uint32_t>(members_.size()));
      for (const std::uint32_t at : members) {
        members_.push_back(at);
        groupsOf_[at].push_back(group);
      }
    }

   private:
    std::vector<std::vector<std::uint32_t>> groupsOf_;
    std::vector<std::uint32_t> members_;  // sorted per group
    std::vector<std::uint32_t> begin_;
  };

  // The drafts in rank order (score as printed, then more explained peaks,
  // then the lower mass), the shown ones built.
  std::vector<Hypothesis> Ranked(const std::vector<Draft>& drafts) const {
    std::vector<std::uint32_t> order(drafts.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      const Draft& x = drafts[a];
      const Draft& y = drafts[b];
      const auto kx = ScoreKey(x.score);
      const auto ky = ScoreKey(y.score);
      if (kx != ky) return kx > ky;
      if (x.explained != y.explained) return x.explained > y.explained;
      if (x.mass != y.mass) return x.mass < y.mass;
      return a < b;
    });
    std::vector<Hypothesis> shown;
    const std::size_t count =
        ShownCount(order.size(), request_.top, [&](std::size_t i) { return drafts[order[i]].score; });
    for (std::size_t i = 0; i < count; ++i) {
      shown.push_back(Build(drafts[order[i]], candidates_));
      shown.back().rank = static_cast<int>(i) + 1;
    }
    return shown;
  }

  // Chooses one ion per peak and one peak per ion, strongest first, settles
  // the neutral mass on the chosen candidates and scores it.
  Draft MakeDraft(const std::vector<Candidate>& candidates, std::vector<std::uint32_t>& members,
                  std::vector<char>& peakUsed, std::vector<char>& ionUsed) {
    std::sort(members.begin(), members.end(), [&](std::uint32_t a, std::uint32_t b) {
      if (candidates[a].weight != candidates[b].weight) return candidates[a].weight > candidates[b].weight;
      return a < b;
    });
    Draft draft;
    draft.begin = static_cast<std::uint32_t>(draftMembers_.size());
    std::size_t alternativesFrom = draftMembers_.size();
    std::vector<std::uint32_t>& out = draftMembers_;
    // Accepted first, then the alternatives.
    for (const std::uint32_t at : members) {
      const Candidate& c = candidates[at];
      if (peakUsed[c.peak] || ionUsed[c.ion]) continue;
      peakUsed[c.peak] = 1;
      ionUsed[c.ion] = 1;
      out.push_back(at);
    }
    alternativesFrom = out.size();
    for (const std::uint32_t at : members)
      if (std::find(out.begin() + draft.begin, out.begin() + alternativesFrom, at) == out.begin() + alternativesFrom)
        out.push_back(at);
    double sum = 0;
    double weights = 0;
    for (std::size_t i = draft.begin; i < alternativesFrom; ++i) {
      const Candidate& c = candidates[out[i]];
      const double w = peaks_[c.peak].intensity > 0 ? peaks_[c.peak].intensity : 1e-12;
      sum += w * c.mass;
      weights += w;
    }
    draft.mass = sum / weights;
    // The mean of the chosen, kept where every one of them allows it.
    double lowest = -1e300;
    double highest = 1e300;
    for (std::size_t i = draft.begin; i < alternativesFrom; ++i) {
      const Candidate& c = candidates[out[i]];
      lowest = std::max(lowest, c.mass - c.halfWidth);
      highest = std::min(highest, c.mass + c.halfWidth);
    }
    if (lowest <= highest) draft.mass = std::clamp(draft.mass, lowest, highest);
    // The settled mass may leave a chosen peak outside the tolerance: it becomes an alternative.
    std::size_t kept = draft.begin;
    std::vector<std::uint32_t> dropped;
    for (std::size_t i = draft.begin; i < alternativesFrom; ++i) {
      const Candidate& c = candidates[out[i]];
      const IonEntry& ion = request_.ions[c.ion];
      const double theoretical = chemistry::IonMzOf(draft.mass, ion.species.multimer, ion.deltaMass, ion.species.charge);
      if (Within(c.peak, theoretical)) {
        out[kept++] = out[i];
        draft.score += Score(c.peak, c.ion, theoretical) +
                       kIsotopeCredit * static_cast<double>(envelopes_.envelopes[c.peak].isotopes.size());
        ++draft.explained;
      } else {
        dropped.push_back(out[i]);
      }
    }
    for (std::size_t i = draft.begin; i < alternativesFrom; ++i) {
      peakUsed[candidates[out[i]].peak] = 0;
      ionUsed[candidates[out[i]].ion] = 0;
    }
    std::copy(dropped.begin(), dropped.end(), out.begin() + static_cast<std::ptrdiff_t>(kept));
    draft.end = static_cast<std::uint32_t>(kept);
    draft.alternativesEnd = static_cast<std::uint32_t>(out.size());
    return draft;
  }

  Hypothesis Build(const Draft& draft, const std::vector<Candidate>& candidates) const {
    Hypothesis hypothesis;
    hypothesis.neutralMass = draft.mass;
    hypothesis.score = draft.score;
    hypothesis.explainedPeaks = draft.explained;
    std::vector<PeakRow> monos;
    for (std::uint32_t i = draft.begin; i < draft.end; ++i) {
      const Candidate& c = candidates[draftMembers_[i]];
      const IonEntry& ion = request_.ions[c.ion];
      monos.push_back(Row(c.peak, c.ion, 0, chemistry::IonMzOf(draft.mass, ion.species.multimer, ion.deltaMass, ion.species.charge)));
    }
    std::sort(monos.begin(), monos.end(), [](const PeakRow& a, const PeakRow& b) { return a.peak < b.peak; });
    for (const PeakRow& mono : monos) {
      hypothesis.rows.push_back(mono);
      AddIsotopeRows(mono, hypothesis.rows);
    }
    for (std::uint32_t i = draft.end; i < draft.alternativesEnd; ++i) {
      const Candidate& c = candidates[draftMembers_[i]];
      const IonEntry& ion = request_.ions[c.ion];
      const double theoretical = chemistry::IonMzOf(draft.mass, ion.species.multimer, ion.deltaMass, ion.species.charge);
      if (Within(c.peak, theoretical)) hypothesis.alternatives.push_back(Row(c.peak, c.ion, 0, theoretical));
    }
    return hypothesis;
  }

 public:
  std::size_t precursorPeak_ = 0;  // set before Run when a precursor is given
  std::optional<std::size_t> statedIon_;  // the precursor's ion, as its file states it

 private:
  std::vector<double> logPriors_;
  const ExplainRequest& request_;
  std::vector<Peak> peaks_;
  std::optional<double> precursorMz_;
  std::optional<int> precursorCharge_;
  double maxIntensity_ = 0;
  EnvelopeMap envelopes_;
  std::vector<std::uint32_t> draftMembers_;
  std::vector<Candidate> candidates_;  // by mass
  double maxHalfWidth_ = 0;
  std::vector<Event> events_;
  std::size_t hypothesisCount_ = 0;
  mutable std::map<std::size_t, std::optional<chemistry::FormulaPattern>> patterns_;  // per ion, with a known formula
};

}  // namespace

double PeakScore(double prior, double relativeIntensity, double error, double window) {
  return Evidence(std::log(prior), relativeIntensity, error, window);
}

namespace {

Expected<Explanation> ExplainWith(std::span<const Peak> input, const ExplainRequest& request,
                                  std::optional<double> precursorMz, std::optional<int> precursorCharge,
                                  std::optional<std::size_t> statedIon = std::nullopt);

}  // namespace

Expected<Explanation> Explain(std::span<const Peak> input, const ExplainRequest& request) {
  return ExplainWith(input, request, request.precursorMz, request.precursorCharge);
}

namespace {

Expected<Explanation> ExplainWith(std::span<const Peak> input, const ExplainRequest& request,
                                  std::optional<double> precursorMz, std::optional<int> precursorCharge,
                                  std::optional<std::size_t> statedIon) {
  if (request.ions.empty()) return Failure{QStringLiteral("The ion list is empty."), FailureKind::kRefused};
  if (!(request.tolerance.value > 0))
    return Failure{chemistry::NoErrorAllowedMessage(request.tolerance), FailureKind::kRefused};
  if (request.top < 1) return Failure{QStringLiteral("The number of hypotheses shown must be at least 1."), FailureKind::kRefused};
  if (request.neutralMass && !(*request.neutralMass > 0))
    return Failure{QStringLiteral("The neutral mass must be above 0."), FailureKind::kRefused};
  if (precursorMz && !(*precursorMz > 0))
    return Failure{QStringLiteral("The precursor m/z must be above 0."), FailureKind::kRefused};

  double highest = 0;
  for (const Peak& peak : input)
    if (std::isfinite(peak.intensity)) highest = std::max(highest, peak.intensity);
  const double floor = highest * request.minIntensityPercent / 100;
  std::vector<Peak> peaks;
  peaks.reserve(input.size());
  for (const Peak& peak : input)
    if (std::isfinite(peak.mz) && peak.mz > 0 && std::isfinite(peak.intensity) && peak.intensity >= floor)
      peaks.push_back(peak);
  std::stable_sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.mz < b.mz; });

  std::size_t precursorPeak = 0;
  bool precursorMissing = false;
  if (precursorMz) {
    // The precursor is one of the peaks, or stands in the list with no intensity.
    const double mz = *precursorMz;
    const auto [begin, end] = PeaksNear(peaks, mz, request.tolerance.AbsoluteAt(mz));
    std::size_t nearest = end;
    for (std::size_t k = begin; k < end; ++k)
      if (nearest == end || std::abs(peaks[k].mz - mz) < std::abs(peaks[nearest].mz - mz)) nearest = k;
    if (nearest == end) {
      const auto at = std::lower_bound(peaks.begin(), peaks.end(), mz,
                                       [](const Peak& p, double value) { return p.mz < value; });
      nearest = static_cast<std::size_t>(at - peaks.begin());
      peaks.insert(at, Peak{mz, 0});
      precursorMissing = true;
    }
    precursorPeak = nearest;
  }

  Engine engine(request, std::move(peaks), precursorMz, precursorCharge);
  engine.precursorPeak_ = precursorPeak;
  engine.statedIon_ = statedIon;
  Explanation explanation = engine.Run();
  if (precursorMissing) explanation.missingPrecursor = precursorPeak;
  return explanation;
}

}  // namespace

Expected<Explanation> ExplainSpectrum(const spectra::Spectrum& spectrum, const ExplainRequest& request,
                                      spectra::Polarity mode) {
  using spectra::Polarity;
  if (spectrum.polarity != Polarity::kUnknown && mode != Polarity::kUnknown && spectrum.polarity != mode) {
    return Failure{spectrum.polarity == Polarity::kPositive ? QStringLiteral("a positive-mode spectrum, not negative")
                                                            : QStringLiteral("a negative-mode spectrum, not positive"),
                   FailureKind::kRefused};
  }
  if (spectrum.peaks.empty()) return Failure{QStringLiteral("no peaks"), FailureKind::kRefused};
  std::optional<double> precursorMz = request.precursorMz;
  std::optional<int> precursorCharge = request.precursorCharge;
  if (!precursorMz && spectrum.msLevel >= 2) {
    if (!spectrum.precursorMz)
      return Failure{QStringLiteral("an MS%1 spectrum without a precursor m/z (give --precursor)").arg(spectrum.msLevel),
                     FailureKind::kRefused};
    precursorMz = spectrum.precursorMz;
    if (!precursorCharge && spectrum.precursorCharge && *spectrum.precursorCharge != 0)
      precursorCharge = spectrum.precursorCharge;
    // The file's ion goes with the file's precursor.
    if (request.statedIon && !spectrum.precursorIon.isEmpty())
      return ExplainWith(spectrum.peaks, request, precursorMz, precursorCharge,
                         StatedIonEntry(request.ions, spectrum.precursorIon));
  }
  return ExplainWith(spectrum.peaks, request, precursorMz, precursorCharge);
}

std::optional<std::size_t> StatedIonEntry(const IonList& ions, const QString& stated) {
  const auto species = chemistry::ParseIonSpecies(stated);
  if (!species) return std::nullopt;
  for (std::size_t j = 0; j < ions.size(); ++j)
    if (ions[j].species == *species) return j;
  return std::nullopt;
}

}  // namespace velmora::explain
