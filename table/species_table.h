#pragma once

// The adduct table of the table-driven window: the molecule M as row 0, then
// one row per data line of the user's table file of the current ion mode.

#include <QString>

#include <cstdint>
#include <vector>

namespace velmora {

enum class IonMode { Positive, Negative };

struct AdductSpecies {
  QString Name;
  std::int16_t Charge = 0;    // charge that one unit adds
  std::int16_t MinCount = 0;  // lowest count, inclusive; may be negative
  std::int16_t MaxCount = 0;  // highest count, inclusive
  std::int16_t Mass = 0;      // nominal mass that one unit adds
};

// Row 0 is always the molecule: Name "M", Charge 0, MinCount 1.
struct SpeciesTable {
  std::vector<AdductSpecies> rows;
};

}  // namespace velmora
