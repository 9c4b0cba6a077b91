#include "elements.h"

#include <gtest/gtest.h>

namespace velmora::chemistry {
namespace {

// Monoisotopic masses and abundances as the atomic mass evaluation and IUPAC
// publish them; the element table must agree within the rounding of the
// published figures.
struct ElementCase {
  const char* symbol;
  double mass;
  int heavyMassNumber;  // an isotope whose abundance is checked
  double heavyAbundance;
};
void PrintTo(const ElementCase& c, std::ostream* out) { *out << c.symbol; }

class ElementTable : public testing::TestWithParam<ElementCase> {};

TEST_P(ElementTable, MonoisotopicMassAndAbundance) {
  const ElementCase& c = GetParam();
  const Element* element = FindElement(c.symbol);
  ASSERT_NE(element, nullptr);
  EXPECT_NEAR(element->monoisotopicMass, c.mass, 1.5e-6);  // evaluations of 2003 to 2020 differ by up to 1 µDa
  bool found = false;
  for (const Isotope& isotope : element->isotopes) {
    if (isotope.massNumber != c.heavyMassNumber) continue;
    found = true;
    EXPECT_NEAR(isotope.abundance, c.heavyAbundance, 1.5e-3);
  }
  EXPECT_TRUE(found) << c.heavyMassNumber;
}

INSTANTIATE_TEST_SUITE_P(Published, ElementTable,
                         testing::Values(ElementCase{"H", 1.00782503207, 2, 0.000115},
                                         ElementCase{"C", 12.0, 13, 0.0107},
                                         ElementCase{"N", 14.0030740048, 15, 0.00364},
                                         ElementCase{"O", 15.99491461956, 18, 0.00205},
                                         ElementCase{"Na", 22.9897692809, 23, 1.0},
                                         ElementCase{"S", 31.97207100, 34, 0.0429},
                                         ElementCase{"Cl", 34.96885268, 37, 0.2424},
                                         ElementCase{"K", 38.96370668, 41, 0.0673},
                                         ElementCase{"Br", 78.9183371, 81, 0.4931},
                                         ElementCase{"Fe", 55.9349375, 54, 0.05845}),
                         [](const auto& info) { return std::string(info.param.symbol); });

TEST(ElementTable, UnknownSymbolsAndCase) {
  EXPECT_EQ(FindElement("Xy"), nullptr);
  EXPECT_EQ(FindElement("cl"), nullptr);
  EXPECT_EQ(FindElement(""), nullptr);
}

TEST(ElementTable, ProtonIsHydrogenLessAnElectron) {
  // 1.007276 466 u, the proton mass of CODATA; the tables round hydrogen to 0.1 µu.
  EXPECT_NEAR(ProtonMass(), 1.007276467, 1e-7);
}

}  // namespace
}  // namespace velmora::chemistry
