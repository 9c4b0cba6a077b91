#include "ion_species.h"

#include <array>
#include <cstdlib>
#include <unordered_set>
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

const std::vector<Formula>& TermFormulas() {
  static const std::vector<Formula> formulas = [] {
    std::vector<Formula> all;
    for (const Term& term : kTerms) all.push_back(*ParseFormula(QString::fromLatin1(term.formula)));
    return all;
  }();
  return formulas;
}

// The term counts of a node of the search, hashed for the set of nodes seen.
struct UnitsHash {
  std::size_t operator()(const std::array<int, kTerms.size()>& units) const {
    std::size_t hash = 0;
    for (const int count : units) hash = hash * 1000003u ^ static_cast<std::size_t>(static_cast<unsigned>(count));
    return hash;
  }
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

// Searches the decompositions of the net change into terms, cheapest first
// by bound, on counts per element rather than on formulas: the search visits
// thousands of nodes for an ion like [M+H-C6H10O5]+.
class Decomposer {
 public:
  explicit Decomposer(const IonSpecies& ion) : ion_(ion) {
    auto index_of = [this](const std::string& symbol) {
      for (std::size_t i = 0; i < symbols_.size(); ++i)
        if (symbols_[i] == symbol) return static_cast<int>(i);
      symbols_.push_back(symbol);
      return static_cast<int>(symbols_.size() - 1);
    };
    for (const Formula& formula : TermFormulas()) {
      std::vector<std::pair<int, int>> counts;
      for (const ElementCount& e : formula.Counts()) counts.emplace_back(index_of(e.symbol), e.count);
      terms_.push_back(std::move(counts));
    }
    std::vector<std::pair<int, int>> delta;
    for (const ElementCount& e : ion.delta.Counts()) delta.emplace_back(index_of(e.symbol), e.count);
    start_.assign(symbols_.size(), 0);
    for (const auto& [index, count] : delta) start_[index] = count;
  }

  QString Best() {
    std::array<int, kTerms.size()> units{};
    std::vector<int> residual = start_;
    Visit(units, residual, 0, 0, 0);
    QString best;
    for (const auto& candidate : best_units_) {
      Decomposition d;
      d.units = candidate;
      d.leftover = ion_.delta;
      for (std::size_t i = 0; i < kTerms.size(); ++i) d.leftover.Add(TermFormulas()[i], -candidate[i]);
      const QString text = Write(ion_, d);
      if (best.isEmpty() || text < best) best = text;
    }
    return best;
  }

 private:
  void Visit(std::array<int, kTerms.size()>& units, std::vector<int>& residual, int unit_count, int proton_units,
             int charge) {
    // A large change has many decompositions; past this many the best one
    // found stands (the order of the search is fixed, so it is always the same).
    if (seen_.size() >= kMaxVisits || !seen_.insert(units).second) return;
    bool gains = false;
    bool losses = false;
    for (const int count : residual) {
      gains = gains || count > 0;
      losses = losses || count < 0;
    }
    const int cost = unit_count + kLeftoverCost * (int(gains) + int(losses)) +
                     (charge != ion_.charge ? kChargeMismatchCost : 0);
    if (cost < best_cost_) {
      best_cost_ = cost;
      best_units_.clear();
    }
    if (cost == best_cost_) best_units_.push_back(units);
    // Another unit costs at least one, and cannot beat the best with fewer.
    if (unit_count + 1 > best_cost_ || unit_count >= kMaxTermUnits || !(gains || losses)) return;
    for (std::size_t i = 0; i < kTerms.size(); ++i) {
      for (const int sign : {1, -1}) {
        if (sign < 0 && !kTerms[i].canLose) continue;
        if (units[i] * sign < 0) continue;  // never gain and lose the same term
        // The proton may stand against the net change ("[M+H-C6H10O5]+" gains
        // one although the ion has fewer hydrogens than M), as long as the
        // protons stay near the charge; every other term must be there to be
        // taken, which keeps the search small.
        const bool proton = i == kProtonTerm;
        if (!proton) {
          bool present = true;
          for (const auto& [index, count] : terms_[i]) present = present && residual[index] * sign >= 1;
          if (!present) continue;
        } else if (proton_units + 1 > std::abs(ion_.charge) + 2) {
          continue;
        }
        units[i] += sign;
        for (const auto& [index, count] : terms_[i]) residual[index] -= sign * count;
        Visit(units, residual, unit_count + 1, proton_units + (proton ? 1 : 0), charge + sign * kTerms[i].charge);
        for (const auto& [index, count] : terms_[i]) residual[index] += sign * count;
        units[i] -= sign;
      }
    }
  }

  const IonSpecies& ion_;
  std::vector<std::string> symbols_;
  std::vector<std::vector<std::pair<int, int>>> terms_;
  std::vector<int> start_;
  std::unordered_set<std::array<int, kTerms.size()>, UnitsHash> seen_;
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
