#pragma once

// The elements a candidate formula may use and how many atoms of each, as
// written on the command line: "C0-100H0-200N0-20O0-40P0-5S0-5".

#include "elements.h"
#include "expected.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace velmora::formula {

// The program's one element table, shared with the ion and formula notation.
using chemistry::Element;
using chemistry::Isotope;

// The symbol as text.
QString SymbolText(const Element& element);

struct ElementRange {
  const Element* element = nullptr;
  int minimum = 0;
  int maximum = 0;
};

// In the order written; no element twice.
using ElementRanges = std::vector<ElementRange>;

// The CHNOPS ranges that cover the small molecules of metabolomics up to
// about 2000 Da.
inline constexpr char16_t kDefaultElementRanges[] = u"C0-100H0-200N0-20O0-40P0-5S0-5";

// Reads element symbols each followed by "min-max" (or one count for an
// exact number of atoms). The failure names the element or the text at fault:
// an unknown symbol, a range written backwards, a missing range, an element
// given twice.
Expected<ElementRanges> ParseElementRanges(QStringView text);

// The ranges written back in the same notation.
QString ElementRangesText(const ElementRanges& ranges);

}  // namespace velmora::formula
