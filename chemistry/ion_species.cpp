#include "ion_species.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora::chemistry {
namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

Failure Fault(QStringView text, qsizetype at, const QString& reason) {
  return Failure{QStringLiteral("The ion \"%1\" cannot be read at character %2: %3.")
                     .arg(text.toString())
                     .arg(at + 1)
                     .arg(reason),
                 FailureKind::kInvalidInput};
}

// Reads digits at `at`; leaves `value` alone when there are none.
bool ReadCount(QStringView text, qsizetype& at, int& value, int limit) {
  if (at >= text.size() || !IsDigit(text[at])) return true;
  long long read = 0;
  while (at < text.size() && IsDigit(text[at])) {
    read = read * 10 + (text[at].unicode() - u'0');
    if (read > limit) return false;
    ++at;
  }
  value = static_cast<int>(read);
  return true;
}

// ---- the canonical notation ----

enum class TermGroup { kNeutral, kCation, kAnion };

struct Term {
  const char* name;
  const char* formula;
  TermGroup group;
  int charge;     // what one gained unit adds to the charge; a lost unit subtracts it
  bool canLose;  // a carrier that an ion loses (only the proton) or a neutral loss
};

// The order of this table is the order in which the terms are written.
constexpr std::array<Term, 23> kTerms{{
    {"ACN", "C2H3N", TermGroup::kNeutral, 0, true},
    {"MeOH", "CH4O", TermGroup::kNeutral, 0, true},
    {"IsoProp", "C3H8O", TermGroup::kNeutral, 0, true},
    {"DMSO", "C2H6OS", TermGroup::kNeutral, 0, true},
    {"FA", "CH2O2", TermGroup::kNeutral, 0, true},
    {"Hac", "C2H4O2", TermGroup::kNeutral, 0, true},
    {"TFA", "C2HF3O2", TermGroup::kNeutral, 0, true},
    {"H2O", "H2O", TermGroup::kNeutral, 0, true},
    {"NH3", "NH3", TermGroup::kNeutral, 0, true},
    {"CO", "CO", TermGroup::kNeutral, 0, true},
    {"CO2", "CO2", TermGroup::kNeutral, 0, true},
    {"H", "H", TermGroup::kCation, 1, true},
    {"NH4", "NH4", TermGroup::kCation, 1, false},
    {"Li", "Li", TermGroup::kCation, 1, false},
    {"Na", "Na", TermGroup::kCation, 1, false},
    {"K", "K", TermGroup::kCation, 1, false},
    {"Cl", "Cl", TermGroup::kAnion, -1, false},
    {"Br", "Br", TermGroup::kAnion, -1, false},
    {"I", "I", TermGroup::kAnion, -1, false},
    {"HCOO", "CHO2", TermGroup::kAnion, -1, false},
    {"CH3COO", "C2H3O2", TermGroup::kAnion, -1, false},
    {"CF3COO", "C2F3O2", TermGroup::kAnion, -1, false},
    {"OH", "HO", TermGroup::kAnion, -1, false},
}};

constexpr std::size_t kProtonTerm = 11;

// Costs of a decomposition: one per term unit, more for what must be written
// as a bare formula, and a little for carriers that do not add up to the
// charge (a radical or an intrinsic charge).
constexpr int kLeftoverCost = 3;
constexpr int kChargeMismatchCost = 2;
constexpr int kMaxTermUnits = 8;
constexpr std::size_t kMaxVisits = 4000;

static_assert(kTerms[kProtonTerm].formula[0] == 'H' && kTerms[kProtonTerm].formula[1] == 0);

// The elements of the terms and what each term holds of them, by index; the
// elements of the terms come first in every search, so that one bit per
// element says which of them a node still has to give.
struct TermTable {
  std::vector<std::string> symbols;
  std::array<std::vector<std::pair<int, int>>, kTerms.size()> counts;
  std::array<std::uint32_t, kTerms.size()> masks{};
  std::vector<int> most_gained;  // the most of an element that one term holds
  std::vector<int> most_lost;    // the same over the terms that may be lost
  // The fewest units, gained or lost, that add up to a change of the terms'
  // elements, for every change of at most kClearingUnits units, by its key.
  static constexpr int kClearingUnits = 3;
  std::vector<int> key_offsets;
  std::vector<int> key_shifts;
  std::unordered_map<std::uint64_t, int> fewest_units;

  // The key of a change of the terms' elements; none when it is too large
  // for the changes kept.
  std::optional<std::uint64_t> Key(const std::vector<int>& counts) const {
    std::uint64_t key = 0;
    for (std::size_t e = 0; e < key_offsets.size(); ++e) {
      const int shifted = counts[e] + key_offsets[e];
      if (shifted < 0 || shifted > 2 * key_offsets[e]) return std::nullopt;
      key |= static_cast<std::uint64_t>(shifted) << key_shifts[e];
    }
    return key;
  }
};

const TermTable& Terms() {
  static const TermTable table = [] {
    TermTable t;
    for (std::size_t i = 0; i < kTerms.size(); ++i) {
      const Formula formula = *ParseFormula(QString::fromLatin1(kTerms[i].formula));
      for (const ElementCount& e : formula.Counts()) {
        const auto at = std::find(t.symbols.begin(), t.symbols.end(), e.symbol);
        const int index = static_cast<int>(at - t.symbols.begin());
        if (at == t.symbols.end()) t.symbols.push_back(e.symbol);
        t.counts[i].emplace_back(index, e.count);
        t.masks[i] |= std::uint32_t{1} << index;
      }
    }
    t.most_gained.assign(t.symbols.size(), 0);
    t.most_lost.assign(t.symbols.size(), 0);
    for (std::size_t i = 0; i < kTerms.size(); ++i) {
      for (const auto& [index, count] : t.counts[i]) {
        t.most_gained[index] = std::max(t.most_gained[index], count);
        if (kTerms[i].canLose) t.most_lost[index] = std::max(t.most_lost[index], count);
      }
    }
    int shift = 0;
    for (std::size_t e = 0; e < t.symbols.size(); ++e) {
      const int offset = TermTable::kClearingUnits * std::max(t.most_gained[e], t.most_lost[e]);
      t.key_offsets.push_back(offset);
      t.key_shifts.push_back(shift);
      shift += static_cast<int>(std::bit_width(static_cast<unsigned>(2 * offset)));
    }
    assert(shift <= 64);
    // Every multiset of at most kClearingUnits signed units, each once.
    std::vector<std::pair<std::size_t, int>> steps;
    for (std::size_t i = 0; i < kTerms.size(); ++i) {
      steps.emplace_back(i, 1);
      if (kTerms[i].canLose) steps.emplace_back(i, -1);
    }
    std::vector<int> sum(t.symbols.size(), 0);
    auto add = [&](auto& self, std::size_t from, int units) -> void {
      if (units > 0) {
        const auto [at, inserted] = t.fewest_units.emplace(*t.Key(sum), units);
        if (!inserted) at->second = std::min(at->second, units);
      }
      if (units == TermTable::kClearingUnits) return;
      for (std::size_t j = from; j < steps.size(); ++j) {
        for (const auto& [index, count] : t.counts[steps[j].first]) sum[index] += steps[j].second * count;
        self(self, j, units + 1);
        for (const auto& [index, count] : t.counts[steps[j].first]) sum[index] -= steps[j].second * count;
      }
    };
    add(add, 0, 0);
    return t;
  }();
  return table;
}

// A node of the search by its term counts. A node holds at most
// kMaxTermUnits units, so a count fits in five bits and the counts of a node
// in two words; the high bit of the second marks a key in use.
struct NodeKey {
  std::uint64_t low = 0;
  std::uint64_t high = std::uint64_t{1} << 63;
  friend bool operator==(const NodeKey&, const NodeKey&) = default;

  static constexpr std::size_t kLowTerms = 12;
  static_assert(kLowTerms * 5 <= 64 && (kTerms.size() - kLowTerms) * 5 < 63 && 2 * kMaxTermUnits < 32);

  // The key of the start: every count 0, stored as kMaxTermUnits.
  static NodeKey Start() {
    NodeKey key;
    for (std::size_t i = 0; i < kTerms.size(); ++i) key.Step(i, kMaxTermUnits);
    return key;
  }
  void Step(std::size_t term, int sign) {
    if (term < kLowTerms)
      low += static_cast<std::uint64_t>(static_cast<std::int64_t>(sign)) << (5 * term);
    else
      high += static_cast<std::uint64_t>(static_cast<std::int64_t>(sign)) << (5 * (term - kLowTerms));
  }
};

// The nodes seen so far: open-addressed, grown by doubling.
class SeenNodes {
 public:
  std::size_t size() const { return size_; }

  // False when the node was there already.
  bool Insert(const NodeKey& key) {
    if (2 * (size_ + 1) > slots_.size()) Grow();
    std::size_t at = Hash(key) & (slots_.size() - 1);
    while (slots_[at].high != 0) {
      if (slots_[at] == key) return false;
      at = (at + 1) & (slots_.size() - 1);
    }
    slots_[at] = key;
    ++size_;
    return true;
  }

 private:
  static NodeKey Empty() {
    NodeKey key;
    key.high = 0;
    return key;
  }

  static std::size_t Hash(const NodeKey& key) {
    std::uint64_t h = key.low * 0x9E3779B97F4A7C15u ^ key.high;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9u;
    h ^= h >> 29;
    return static_cast<std::size_t>(h);
  }

  void Grow() {
    std::vector<NodeKey> old(std::max<std::size_t>(64, 2 * slots_.size()), Empty());
    old.swap(slots_);
    for (const NodeKey& key : old) {
      if (key.high == 0) continue;
      std::size_t at = Hash(key) & (slots_.size() - 1);
      while (slots_[at].high != 0) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = key;
    }
  }

  std::vector<NodeKey> slots_;
  std::size_t size_ = 0;
};

struct Decomposition {
  std::array<int, kTerms.size()> units{};
  Formula leftover;
};

QString WriteTerm(QChar sign, int count, const QString& name) {
  QString text(sign);
  if (count != 1) text += QString::number(count);
  return text + name;
}

QString Write(const IonSpecies& ion, const Decomposition& d) {
  QString text = QStringLiteral("[");
  if (ion.multimer != 1) text += QString::number(ion.multimer);
  text += u'M';
  // Gains: neutrals, what is left, cations, anions. Losses: neutrals, what is
  // left, then the carriers (the proton of [M-H]-).
  const Formula gains = d.leftover.Gains();
  const Formula losses = d.leftover.Losses();
  const QString gained_rest = HillNotation(gains);
  const QString lost_rest = HillNotation(losses);
  std::array<int, kTerms.size()> units = d.units;
  int rest_gain = gains.IsEmpty() ? 0 : 1;
  int rest_loss = losses.IsEmpty() ? 0 : 1;
  // A leftover that reads as one of the terms merges with it ("+H+H" is "+2H").
  for (std::size_t i = 0; i < kTerms.size(); ++i) {
    if (rest_gain && units[i] >= 0 && gained_rest == QLatin1StringView(kTerms[i].name)) {
      units[i] += 1;
      rest_gain = 0;
    }
    if (rest_loss && units[i] <= 0 && lost_rest == QLatin1StringView(kTerms[i].name)) {
      units[i] -= 1;
      rest_loss = 0;
    }
  }
  auto write_group = [&](TermGroup group, int sign) {
    for (std::size_t i = 0; i < kTerms.size(); ++i)
      if (kTerms[i].group == group && units[i] * sign > 0)
        text += WriteTerm(sign > 0 ? u'+' : u'-', std::abs(units[i]), QLatin1StringView(kTerms[i].name));
  };
  write_group(TermGroup::kNeutral, 1);
  if (rest_gain) text += u'+' + gained_rest;
  write_group(TermGroup::kCation, 1);
  write_group(TermGroup::kAnion, 1);
  write_group(TermGroup::kNeutral, -1);
  if (rest_loss) text += u'-' + lost_rest;
  write_group(TermGroup::kCation, -1);
  write_group(TermGroup::kAnion, -1);
  text += u']';
  const int size = std::abs(ion.charge);
  if (size != 1) text += QString::number(size);
  text += ion.charge > 0 ? u'+' : u'-';
  return text;
}

// Searches the decompositions of the net change into terms, depth first with
// a bound, on counts per element rather than on formulas: the search visits
// thousands of nodes for an ion like [M+H-C6H10O5]+. The node at hand is kept
// in the members, with what of each element it still has to give.
class Decomposer {
 public:
  explicit Decomposer(const IonSpecies& ion) : ion_(ion) {
    const TermTable& table = Terms();
    symbols_ = table.symbols;
    residual_.assign(symbols_.size(), 0);
    for (const ElementCount& e : ion.delta.Counts()) {
      const auto index = static_cast<std::size_t>(std::find(symbols_.begin(), symbols_.end(), e.symbol) - symbols_.begin());
      if (index == symbols_.size()) {
        symbols_.push_back(e.symbol);
        residual_.push_back(0);
      }
      Change(index, e.count);
    }
    start_ = residual_;
  }

  QString Best() {
    FirstBound();
    Visit();
    // The nodes of the first bound come again when the search reaches them.
    std::sort(best_units_.begin(), best_units_.end());
    best_units_.erase(std::unique(best_units_.begin(), best_units_.end()), best_units_.end());
    const TermTable& table = Terms();
    QString best;
    for (const auto& candidate : best_units_) {
      std::vector<int> left = start_;
      for (std::size_t i = 0; i < kTerms.size(); ++i)
        for (const auto& [index, count] : table.counts[i]) left[index] -= candidate[i] * count;
      Decomposition d;
      d.units = candidate;
      for (std::size_t e = 0; e < symbols_.size(); ++e) d.leftover.Add(symbols_[e], left[e]);
      const QString text = Write(ion_, d);
      if (best.isEmpty() || text < best) best = text;
    }
    return best;
  }

 private:
  void Change(std::size_t element, int by) {
    const int before = residual_[element];
    const int after = before + by;
    residual_[element] = after;
    gains_ += int(after > 0) - int(before > 0);
    losses_ += int(after < 0) - int(before < 0);
    if (element < 32) {
      const std::uint32_t bit = std::uint32_t{1} << element;
      gained_mask_ = after > 0 ? gained_mask_ | bit : gained_mask_ & ~bit;
      lost_mask_ = after < 0 ? lost_mask_ | bit : lost_mask_ & ~bit;
    }
  }

  void Step(std::size_t term, int sign) {
    units_[term] += sign;
    key_.Step(term, sign);
    for (const auto& [index, count] : Terms().counts[term]) Change(static_cast<std::size_t>(index), -sign * count);
    unit_count_ += std::abs(units_[term]) - std::abs(units_[term] - sign);
    if (term == kProtonTerm) proton_units_ = std::abs(units_[term]);
    charge_ += sign * kTerms[term].charge;
  }

  int Cost() const {
    return unit_count_ + kLeftoverCost * (int(gains_ > 0) + int(losses_ > 0)) +
           (charge_ != ion_.charge ? kChargeMismatchCost : 0);
  }

  // Calls step(term, sign) for every unit that the node may take next.
  template <typename Next>
  void ForEachStep(Next next) const {
    const TermTable& table = Terms();
    for (std::size_t i = 0; i < kTerms.size(); ++i) {
      for (const int sign : {1, -1}) {
        if (sign < 0 && !kTerms[i].canLose) continue;
        if (units_[i] * sign < 0) continue;  // never gain and lose the same term
        // The proton may stand against the net change ("[M+H-C6H10O5]+" gains
        // one although the ion has fewer hydrogens than M), as long as the
        // protons stay near the charge; every other term must be there to be
        // taken, which keeps the search small.
        if (i != kProtonTerm) {
          if ((table.masks[i] & ~(sign > 0 ? gained_mask_ : lost_mask_)) != 0) continue;
        } else if (proton_units_ + 1 > std::abs(ion_.charge) + 2) {
          continue;
        }
        next(i, sign);
      }
    }
  }

  // The cheapest of the start and the nodes one unit below it, as the first
  // best: the search may then cut from the start on what cannot reach it,
  // and these nodes stand even when the search stops before it reaches them.
  void FirstBound() {
    best_cost_ = Cost();
    if (gains_ == 0 && losses_ == 0) return;
    for (const bool keep : {false, true}) {
      ForEachStep([&](std::size_t i, int sign) {
        Step(i, sign);
        best_cost_ = std::min(best_cost_, Cost());
        if (keep && Cost() == best_cost_) best_units_.push_back(units_);
        Step(i, -sign);
      });
    }
  }

  void Visit() {
    // A large change has many decompositions; past this many the best one
    // found stands (the order of the search is fixed, so it is always the same).
    if (seen_.size() >= kMaxVisits || !seen_.Insert(key_)) return;
    const int cost = Cost();
    if (cost < best_cost_) {
      best_cost_ = cost;
      best_units_.clear();
    }
    if (cost == best_cost_) best_units_.push_back(units_);
    // No node below costs less than the bound: the search below it cannot
    // beat the best, nor tie with it.
    if (unit_count_ >= kMaxTermUnits || (gains_ == 0 && losses_ == 0) || unit_count_ + CostBelow() > best_cost_)
      return;
    ForEachStep([&](std::size_t i, int sign) {
      Step(i, sign);
      Visit();
      Step(i, -sign);
    });
  }

  // A lower bound on what the units below the node add to its cost: one unit
  // at least, and each leftover that stays is paid for. A leftover used up
  // takes gained units (or lost ones) enough for what is left of each
  // element, each unit holding at most the most of it that a term holds.
  int CostBelow() const {
    constexpr int kUnreachable = 1 << 20;
    constexpr int kMostBelow = 1 + 2 * kLeftoverCost;
    if (unit_count_ + kMostBelow <= best_cost_) return kMostBelow;  // within the best whatever is left
    const TermTable& table = Terms();
    int gained = 0;
    int lost = 0;
    for (std::size_t e = 0; e < residual_.size(); ++e) {
      const int count = residual_[e];
      const int most_gained = e < table.most_gained.size() ? table.most_gained[e] : 0;
      const int most_lost = e < table.most_lost.size() ? table.most_lost[e] : 0;
      if (count > 0)
        gained = std::max(gained, most_gained > 0 ? (count + most_gained - 1) / most_gained : kUnreachable);
      else if (count < 0)
        lost = std::max(lost, most_lost > 0 ? (-count + most_lost - 1) / most_lost : kUnreachable);
    }
    // What the fewest units that use up every leftover at once must be,
    // from the changes kept, when the leftovers are of the terms' elements.
    int clearing = gained + lost;
    if (clearing < kUnreachable) {
      const auto key = table.Key(residual_);
      const auto fewest = key ? table.fewest_units.find(*key) : table.fewest_units.end();
      clearing = std::max(clearing, fewest != table.fewest_units.end() ? fewest->second : TermTable::kClearingUnits + 1);
    }
    auto units = [this](int needed) {
      return unit_count_ + std::max(1, needed) <= kMaxTermUnits ? std::max(1, needed) : kUnreachable;
    };
    return std::min({units(clearing), units(gained) + kLeftoverCost, units(lost) + kLeftoverCost, kMostBelow});
  }

  const IonSpecies& ion_;
  std::vector<std::string> symbols_;  // the terms' elements, then the others of the change
  std::vector<int> start_;
  // The node at hand.
  std::array<int, kTerms.size()> units_{};
  NodeKey key_ = NodeKey::Start();
  std::vector<int> residual_;
  int gains_ = 0;   // elements left over to gain
  int losses_ = 0;  // and to lose
  std::uint32_t gained_mask_ = 0;  // the same of the terms' elements, by bit
  std::uint32_t lost_mask_ = 0;
  int unit_count_ = 0;
  int proton_units_ = 0;
  int charge_ = 0;

  SeenNodes seen_;
  int best_cost_ = 1 << 20;
  std::vector<std::array<int, kTerms.size()>> best_units_;
};

}  // namespace

double DeltaMass(const IonSpecies& ion) { return MonoisotopicMass(ion.delta); }

double IonMz(const IonSpecies& ion, double neutral_mass) {
  return IonMzOf(neutral_mass, ion.multimer, DeltaMass(ion), ion.charge);
}

double NeutralMass(const IonSpecies& ion, double mz) {
  return NeutralMassOf(mz, ion.multimer, DeltaMass(ion), ion.charge);
}

namespace {

Expected<IonSpecies> ParseBracketNotation(QStringView whole);

// The charge that the carriers of a bracket's terms add up to ("M+2H" 2,
// "M-H" -1, "M+Na-2H" -1); 0 when they carry none.
int CarriedCharge(QStringView body) {
  int charge = 0;
  qsizetype at = body.indexOf(u'M');
  if (at < 0) return 0;
  ++at;
  while (at < body.size()) {
    const int sign = body[at] == u'-' ? -1 : 1;
    ++at;
    int count = 1;
    if (!ReadCount(body, at, count, 1000)) return 0;
    qsizetype end = at;
    while (end < body.size() && body[end] != u'+' && body[end] != u'-') ++end;
    const QStringView name = body.mid(at, end - at);
    for (const Term& term : kTerms)
      if (name == QLatin1String(term.name)) charge += sign * count * term.charge;
    at = end;
  }
  return charge;
}

// The short forms of the field in the bracket notation: "M+H" and "M+H+" as
// "[M+H]+", "[M+H]" as "[M+H]+", "2M+Na" as "[2M+Na]+", "M-H-" as
// "[M-H]-", and the bracketed molecule of some records, "[(M+CH3COOH)-H]-",
// as "[M+CH3COOH-H]-". A missing charge is the one the carriers add up to,
// a sign without a count that one's size. Empty when the text is no short
// form (a full notation, or something the reader refuses as it stands).
QString BracketForm(QStringView text) {
  QString body;
  QString charge;
  const qsizetype close = text.lastIndexOf(u']');
  if (text.startsWith(u'[') && close > 0) {
    body = text.mid(1, close - 1).toString();
    charge = text.mid(close + 1).toString();
    if (body.startsWith(u'(')) {
      const qsizetype inner = body.indexOf(u')');
      if (inner < 0) return {};
      body = body.mid(1, inner - 1) + body.mid(inner + 1);
    } else if (!charge.isEmpty()) {
      return {};
    }
  } else if (!text.contains(u'[') && !text.contains(u']') && !text.isEmpty()) {
    body = text.toString();
    if (body.endsWith(u'+') || body.endsWith(u'-')) {
      charge = body.right(1);
      body.chop(1);
    }
    // A bare formula is no ion: the molecule must be there.
    qsizetype at = 0;
    while (at < body.size() && IsDigit(body[at])) ++at;
    if (at >= body.size() || body[at] != u'M' || (at + 1 < body.size() && body[at + 1] != u'+' && body[at + 1] != u'-'))
      return {};
  } else {
    return {};
  }
  const int carried = CarriedCharge(body);
  if (charge.isEmpty()) {
    if (carried == 0) return {};
    charge = (std::abs(carried) > 1 ? QString::number(std::abs(carried)) : QString()) + (carried > 0 ? u'+' : u'-');
  } else if (charge == u"+" || charge == u"-") {
    const int sign = charge == u"+" ? 1 : -1;
    if (carried * sign > 1) charge = QString::number(carried * sign) + charge;
  }
  return u'[' + body + u']' + charge;
}

}  // namespace

Expected<IonSpecies> ParseIonSpecies(QStringView whole) {
  const QStringView text = whole.trimmed();
  const QString bracket = BracketForm(text);
  if (bracket.isEmpty()) return ParseBracketNotation(text);
  auto ion = ParseBracketNotation(bracket);
  if (!ion) {
    // Name what was typed, and what it was read as.
    Failure failure = ion.failure();
    failure.message.replace(u'"' + bracket + u'"', QStringLiteral("\"%1\" (read as \"%2\")").arg(text.toString(), bracket));
    return failure;
  }
  return ion;
}

namespace {

Expected<IonSpecies> ParseBracketNotation(QStringView whole) {
  const QStringView text = whole.trimmed();
  IonSpecies ion;
  qsizetype at = 0;
  if (text.isEmpty()) return Fault(text, 0, QStringLiteral("no ion"));
  if (text[0] != u'[') return Fault(text, 0, QStringLiteral("an ion opens with \"[\""));
  ++at;
  const qsizetype multimer_at = at;
  if (!ReadCount(text, at, ion.multimer, kMaxIonMultimer))
    return Fault(text, multimer_at, QStringLiteral("more than %1 molecules").arg(kMaxIonMultimer));
  if (ion.multimer == 0) return Fault(text, multimer_at, QStringLiteral("no molecule"));
  if (at >= text.size() || text[at] != u'M') return Fault(text, at, QStringLiteral("\"M\" expected"));
  ++at;
  while (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
    const int sign = text[at] == u'+' ? 1 : -1;
    ++at;
    const qsizetype count_at = at;
    int count = 1;
    if (!ReadCount(text, at, count, 1000)) return Fault(text, count_at, QStringLiteral("a count above 1000"));
    if (count == 0) return Fault(text, count_at, QStringLiteral("a count of 0"));
    qsizetype end = at;
    while (end < text.size() && text[end] != u'+' && text[end] != u'-' && text[end] != u']') ++end;
    FormulaFault fault;
    const auto term = ParseFormulaPart(text, at, end, fault);
    if (!term) return Fault(text, fault.position - 1, fault.reason);
    ion.delta.Add(*term, sign * count);
    for (const ElementCount& e : ion.delta.Counts())
      if (std::abs(e.count) > kMaxAtomCount)
        return Fault(text, count_at, QStringLiteral("more than %1 atoms of %2").arg(kMaxAtomCount).arg(QString::fromStdString(e.symbol)));
    at = end;
  }
  if (at >= text.size()) return Fault(text, at, QStringLiteral("the notation ends before its \"]\""));
  if (text[at] != u']') return Fault(text, at, QStringLiteral("\"+\", \"-\" or \"]\" expected"));
  ++at;
  const qsizetype charge_at = at;
  int size = 1;
  if (!ReadCount(text, at, size, kMaxIonCharge))
    return Fault(text, charge_at, QStringLiteral("a charge above %1").arg(kMaxIonCharge));
  if (at >= text.size()) return Fault(text, at, QStringLiteral("no charge after \"]\""));
  if (size == 0) return Fault(text, charge_at, QStringLiteral("a charge of 0"));
  if (text[at] != u'+' && text[at] != u'-') return Fault(text, at, QStringLiteral("the charge's sign expected"));
  ion.charge = text[at] == u'+' ? size : -size;
  ++at;
  if (at < text.size()) return Fault(text, at, QStringLiteral("text after the charge"));
  return ion;
}

}  // namespace

QString IonNotation(const IonSpecies& ion) { return Decomposer(ion).Best(); }

}  // namespace velmora::chemistry
