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
constexpr double kIsotopeCredit = 0.5;
constexpr double kScoreResolution = 1e4;  // scores are compared as printed, to 4 decimals

using spectra::Peak;

std::int64_t ScoreKey(double score) { return std::llround(score * kScoreResolution); }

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

  double RowScore(const PeakRow& row) const {
    const double tolerance = request_.tolerance.AbsoluteAt(row.theoreticalMz);
    const double error = tolerance > 0 ? (peaks_[row.peak].mz - row.theoreticalMz) / tolerance : 0;
    return PeakScore(request_.ions[row.ion].prior, Relative(row.peak), error);
  }

  bool Within(std::size_t peak, double theoretical) const {
    return std::abs(peaks_[peak].mz - theoretical) <= request_.tolerance.AbsoluteAt(theoretical);
  }

  // The isotope rows of an explained peak, after its own row.
  void AddIsotopeRows(const PeakRow& mono, std::vector<PeakRow>& rows) const {
    const Envelope& envelope = envelopes_.envelopes[mono.peak];
    if (envelope.isotopes.empty()) return;
    const IonEntry& ion = request_.ions[mono.ion];
    const int size = std::abs(ion.species.charge);
    std::optional<chemistry::FormulaPattern> pattern;
    if (request_.formula) {
      auto cached = patterns_.find(mono.ion);
      if (cached == patterns_.end()) {
        chemistry::Formula ionFormula;
        ionFormula.Add(*request_.formula, ion.species.multimer);
        ionFormula.Add(ion.species.delta);
        cached = patterns_.emplace(mono.ion, chemistry::PatternOf(ionFormula)).first;
      }
      pattern = cached->second;
    }
    for (const IsotopePeak& isotope : envelope.isotopes) {
      double theoretical = mono.theoreticalMz + isotope.spacing / size;
      if (pattern) {
        const double ratio = peaks_[mono.peak].intensity > 0
                                 ? peaks_[isotope.peak].intensity / peaks_[mono.peak].intensity
                                 : 0;
        if (!FitsPattern(*pattern, isotope.isotope, ratio)) break;
        const double shift = pattern->mass[isotope.isotope] - pattern->mass[0];
        theoretical = mono.theoreticalMz + shift / size;
      }
      rows.push_back(Row(isotope.peak, mono.ion, isotope.isotope, theoretical));
    }
  }

  int IsotopeCount(const std::vector<PeakRow>& rows, std::size_t peak) const {
    int count = 0;
    for (const PeakRow& row : rows)
      if (row.isotope > 0 && envelopes_.monoisotopicOf[row.peak] == peak) ++count;
    return count;
  }

  bool Usable(std::size_t peak, const IonEntry& ion) const {
    return !envelopes_.IsIsotopePeak(peak) && envelopes_.AllowsCharge(peak, ion.species.charge);
  }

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
        if (!Usable(k, ion)) continue;
        monos.push_back(Row(k, j, 0, theoretical));
      }
    }
    std::stable_sort(monos.begin(), monos.end(), [](const PeakRow& a, const PeakRow& b) { return a.peak < b.peak; });
    std::vector<double> best(peaks_.size(), -1e300);
    for (const PeakRow& mono : monos) {
      hypothesis.rows.push_back(mono);
      if (!precursorOnly) AddIsotopeRows(mono, hypothesis.rows);
      best[mono.peak] = std::max(best[mono.peak], precursorOnly ? kPeakEvidence + std::log(request_.ions[mono.ion].prior)
                                                                : RowScore(mono));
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
      if (!ChargeFitsPrecursor(ion)) continue;
      const double mass = chemistry::NeutralMassOf(mz, ion.species.multimer, ion.deltaMass, ion.species.charge);
      if (mass <= 0) continue;
      all.push_back({kPeakEvidence + logPriors_[j], mass, j});
    }
    hypothesisCount_ = all.size();
    std::stable_sort(all.begin(), all.end(), [](const Light& a, const Light& b) {
      const auto ka = ScoreKey(a.score);
      const auto kb = ScoreKey(b.score);
      return ka != kb ? ka > kb : a.mass < b.mass;
    });
    std::vector<Hypothesis> shown;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (static_cast<int>(i) >= request_.top && ScoreKey(all[i].score) != ScoreKey(shown.back().score)) break;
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

  struct Draft {
    double mass = 0;
    double score = 0;
    int explained = 0;
    std::uint32_t begin = 0;  // accepted candidates in draftMembers_
    std::uint32_t end = 0;
    std::uint32_t alternativesEnd = 0;  // then the alternatives
  };

  std::vector<Hypothesis> UnknownMass() {
    std::vector<Candidate> candidates;
    candidates.reserve(peaks_.size() * request_.ions.size());
    for (std::size_t k = 0; k < peaks_.size(); ++k) {
      if (envelopes_.IsIsotopePeak(k)) continue;
      const double mz = peaks_[k].mz;
      const double window = request_.tolerance.AbsoluteAt(mz);
      const double intensityTerm = kPeakEvidence + kIntensityWeight * std::sqrt(Relative(k));
      for (std::size_t j = 0; j < request_.ions.size(); ++j) {
        const IonEntry& ion = request_.ions[j];
        if (!envelopes_.AllowsCharge(k, ion.species.charge)) continue;
        const double mass = chemistry::NeutralMassOf(mz, ion.species.multimer, ion.deltaMass, ion.species.charge);
        if (mass <= 0) continue;
        const double size = std::abs(ion.species.charge);
        candidates.push_back({mass, window * size / ion.species.multimer, intensityTerm + logPriors_[j],
                              static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(j)});
      }
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      return std::tie(a.mass, a.peak, a.ion) < std::tie(b.mass, b.peak, b.ion);
    });
    std::vector<std::uint32_t> seeds(candidates.size());
    std::iota(seeds.begin(), seeds.end(), 0u);
    std::stable_sort(seeds.begin(), seeds.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return candidates[a].weight > candidates[b].weight; });

    double maxHalfWidth = 0;
    for (const Candidate& c : candidates) maxHalfWidth = std::max(maxHalfWidth, c.halfWidth);
    struct Event {
      double mass;
      double weight;  // positive where a candidate's range opens, negative where it closes
    };
    std::vector<Event> events;
    std::vector<Draft> drafts;
    std::vector<std::uint32_t> near;
    std::vector<std::uint32_t> members;
    std::vector<char> peakUsed(peaks_.size(), 0);
    std::vector<char> ionUsed(request_.ions.size(), 0);
    // Every candidate seeds a hypothesis; one whose candidates all belong to
    // a hypothesis seeded before (a stronger one) adds nothing and is left out.
    std::vector<std::vector<std::uint32_t>> groupsOf(candidates.size());
    std::vector<std::uint32_t> groupMembers;  // sorted per group
    std::vector<std::uint32_t> groupBegin;
    for (const std::uint32_t seed : seeds) {
      const Candidate& s = candidates[seed];
      // Each candidate allows the neutral masses within its tolerance; the
      // hypothesis is the mass within the seed's range that the most weight
      // allows, and its members the candidates that allow it.
      near.clear();
      const double from = s.mass - s.halfWidth;
      const double to = s.mass + s.halfWidth;
      std::uint32_t low = seed;
      while (low > 0 && candidates[low - 1].mass >= from - maxHalfWidth) --low;
      for (std::uint32_t at = low; at < candidates.size() && candidates[at].mass <= to + maxHalfWidth; ++at) {
        const Candidate& c = candidates[at];
        if (c.mass + c.halfWidth >= from && c.mass - c.halfWidth <= to) near.push_back(at);
      }
      double best = s.mass;
      if (near.size() > 1) {
        events.clear();
        for (const std::uint32_t at : near) {
          const Candidate& c = candidates[at];
          events.push_back({std::max(from, c.mass - c.halfWidth), c.weight});
          events.push_back({std::min(to, c.mass + c.halfWidth), -c.weight});
        }
        // Openings before closings at one mass, so touching ranges count together.
        std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
          return a.mass != b.mass ? a.mass < b.mass : a.weight > b.weight;
        });
        double weight = 0;
        double bestWeight = -1;
        for (std::size_t e = 0; e < events.size(); ++e) {
          weight += events[e].weight;
          if (events[e].weight <= 0) continue;
          const bool last = e + 1 == events.size() || events[e + 1].mass != events[e].mass || events[e + 1].weight <= 0;
          if (!last) continue;
          // Between this opening and the next event the weight is constant; the
          // point of that stretch nearest the seed stands for it.
          const double stretchEnd = e + 1 < events.size() ? events[e + 1].mass : to;
          const double point = std::clamp(s.mass, events[e].mass, stretchEnd);
          if (weight > bestWeight + 1e-12 ||
              (std::abs(weight - bestWeight) <= 1e-12 && std::abs(point - s.mass) < std::abs(best - s.mass))) {
            bestWeight = weight;
            best = point;
          }
        }
      }
      members.clear();
      for (const std::uint32_t at : near)
        if (std::abs(candidates[at].mass - best) <= candidates[at].halfWidth * (1 + 1e-12) || at == seed)
          members.push_back(at);
      std::sort(members.begin(), members.end());
      bool contained = false;
      for (const std::uint32_t group : groupsOf[seed]) {
        const auto begin = groupMembers.begin() + groupBegin[group];
        const auto end = groupMembers.begin() + (group + 1 < groupBegin.size() ? groupBegin[group + 1] : groupMembers.size());
        if (std::includes(begin, end, members.begin(), members.end())) {
          contained = true;
          break;
        }
      }
      if (contained) continue;
      const auto group = static_cast<std::uint32_t>(groupBegin.size());
      groupBegin.push_back(static_cast<std::uint32_t>(groupMembers.size()));
      for (const std::uint32_t at : members) {
        groupMembers.push_back(at);
        groupsOf[at].push_back(group);
      }
      drafts.push_back(MakeDraft(candidates, members, peakUsed, ionUsed));
    }
    hypothesisCount_ = drafts.size();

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
    for (std::size_t i = 0; i < order.size(); ++i) {
      const Draft& draft = drafts[order[i]];
      if (static_cast<int>(i) >= request_.top && ScoreKey(draft.score) != ScoreKey(shown.back().score)) break;
      shown.push_back(Build(draft, candidates));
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
        const double tolerance = request_.tolerance.AbsoluteAt(theoretical);
        draft.score += kPeakEvidence + logPriors_[c.ion] + kIntensityWeight * std::sqrt(Relative(c.peak)) -
                       std::pow((peaks_[c.peak].mz - theoretical) / tolerance, 2);
        draft.score += kIsotopeCredit * static_cast<double>(envelopes_.envelopes[c.peak].isotopes.size());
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

 private:
  std::vector<double> logPriors_;
  const ExplainRequest& request_;
  std::vector<Peak> peaks_;
  std::optional<double> precursorMz_;
  std::optional<int> precursorCharge_;
  double maxIntensity_ = 0;
  EnvelopeMap envelopes_;
  std::vector<std::uint32_t> draftMembers_;
  std::size_t hypothesisCount_ = 0;
  mutable std::map<std::size_t, std::optional<chemistry::FormulaPattern>> patterns_;  // per ion, with a known formula
};

}  // namespace

double PeakScore(double prior, double relativeIntensity, double errorOverTolerance) {
  return kPeakEvidence + std::log(prior) + kIntensityWeight * std::sqrt(std::max(0.0, relativeIntensity)) -
         errorOverTolerance * errorOverTolerance;
}

namespace {

Expected<Explanation> ExplainWith(std::span<const Peak> input, const ExplainRequest& request,
                                  std::optional<double> precursorMz, std::optional<int> precursorCharge);

}  // namespace

Expected<Explanation> Explain(std::span<const Peak> input, const ExplainRequest& request) {
  return ExplainWith(input, request, request.precursorMz, request.precursorCharge);
}

namespace {

Expected<Explanation> ExplainWith(std::span<const Peak> input, const ExplainRequest& request,
                                  std::optional<double> precursorMz, std::optional<int> precursorCharge) {
  if (request.ions.empty()) return Failure{QStringLiteral("The ion list is empty."), FailureKind::kRefused};
  if (!(request.tolerance.value > 0))
    return Failure{QStringLiteral("The tolerance must be above 0."), FailureKind::kRefused};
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
  }
  return ExplainWith(spectrum.peaks, request, precursorMz, precursorCharge);
}

}  // namespace velmora::explain
