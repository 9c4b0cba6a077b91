/*
 * Builds the element table from the isotope library's parallel arrays on the first lookup.
 * Isotopes sit in one flat vector, and each element holds a span into it. Lookups return pointers
 * into that table, which stays unchanged until the program exits.
 */
#include "elements.h"

// The isotope library's element tables need its platform macros first.
#include <IsoSpec++/platform.h>
#include <IsoSpec++/element_tables.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora::chemistry {
namespace {

struct ElementTable {
  std::vector<Isotope> isotopes;  // every element's isotopes, one after the other
  std::unordered_map<std::string_view, Element> elements;

  ElementTable() {
    const std::size_t count = IsoSpec::isospec_number_of_isotopic_entries;
    isotopes.reserve(count);
    struct Range {
      std::string_view symbol;
      int atomicNumber;
      std::size_t begin;
      std::size_t end;
    };
    // Ranges hold indices, and spans are made only once every isotope is stored, because a growing
    // vector would leave earlier spans dangling.
    std::vector<Range> ranges;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view symbol = IsoSpec::elem_table_symbol[i];
      if (ranges.empty() || ranges.back().symbol != symbol)
        ranges.push_back({symbol, IsoSpec::elem_table_atomicNo[i], isotopes.size(), isotopes.size()});
      // Adding 0.5 before the cast rounds to nearest: 34.97 gives 35, not 34.
      isotopes.push_back({IsoSpec::elem_table_mass[i], IsoSpec::elem_table_probability[i],
                          static_cast<int>(IsoSpec::elem_table_massNo[i] + 0.5)});
      ranges.back().end = isotopes.size();
    }
    for (const Range& range : ranges) {
      const std::span<const Isotope> own(isotopes.data() + range.begin, range.end - range.begin);
      const auto most_abundant = std::max_element(
          own.begin(), own.end(), [](const Isotope& a, const Isotope& b) { return a.abundance < b.abundance; });
      // If a symbol returns in a later, separate run, emplace keeps the first entry.
      elements.emplace(range.symbol, Element{range.symbol, range.atomicNumber, most_abundant->mass, own});
    }
  }
};

const ElementTable& Table() {
  static const ElementTable table;
  return table;
}

}  // namespace

const Element* FindElement(std::string_view symbol) {
  const auto& elements = Table().elements;
  const auto found = elements.find(symbol);
  return found == elements.end() ? nullptr : &found->second;
}

double ProtonMass() {
  // About 1.007825 - 0.000549 = 1.007276; the dereference relies on the table holding "H".
  static const double mass = FindElement("H")->monoisotopicMass - kElectronMass;
  return mass;
}

}  // namespace velmora::chemistry
