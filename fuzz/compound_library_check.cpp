#include "compound_library.h"
#include "fuzz_checks.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>

namespace velmora::fuzz {

Fault CheckCompoundLibrary(const std::uint8_t* data, std::size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const auto library = compounds::ReadCompoundLibrary(buffer, QStringLiteral("library.tsv"));
  if (!library) {
    if (!library.message().startsWith(u"library.tsv")) return "a failure that does not name the file";
    return std::nullopt;
  }
  const auto& all = library->compounds();
  if (!std::is_sorted(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.mass < b.mass; }))
    return "compounds out of mass order";
  const chemistry::Tolerance tolerance{5, chemistry::Tolerance::Unit::kPpm};
  // Each compound is found at its own mass (the first few hundred: equal
  // masses would make every query long).
  for (std::size_t i = 0; i < all.size() && i < 300; ++i) {
    const compounds::Compound& c = all[i];
    if (c.name.isEmpty()) return "a compound without a name";
    if (!std::isfinite(c.mass) || !(c.mass > 0)) return "a compound of no positive mass";
    if (c.formula && std::abs(chemistry::MonoisotopicMass(*c.formula) - c.mass) > 1e-9 * c.mass)
      return "a compound whose mass is not its formula's";
    if (!library->NamesNear(c.mass, tolerance).contains(c.name)) return "a compound not found at its own mass";
    if (c.formula && !library->NamesOf(*c.formula, tolerance).contains(c.name))
      return "a compound not found by its own formula";
  }
  return std::nullopt;
}

}  // namespace velmora::fuzz
