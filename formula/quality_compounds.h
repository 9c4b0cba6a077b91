#pragma once

// The real compounds that the quality tools measure (quality/compounds.tsv:
// a name and a formula a line, "#" for comments), and the MS1 envelope by
// which they are measured: the IsoSpec++ pattern of the ion, peaks of at
// least 0.5 % of the strongest, at most 5, every m/z off by a normal error
// of 2 ppm (standard deviation) and every intensity by a normal 5 %.

#include "isotope_score.h"
#include "molecular_formula.h"

#include <QString>

#include <cstdint>
#include <random>
#include <vector>

namespace velmora::formula {

struct QualityCompound {
  QString name;
  chemistry::Formula formula;
  QString hill;  // the formula in Hill notation
  double mass = 0;
};

// The compounds of the file; none when it cannot be read.
std::vector<QualityCompound> ReadQualityCompounds(const QString& path);

// Measured envelopes from one fixed seed: the same seed gives the same
// envelopes in the same order.
class EnvelopeSimulation {
 public:
  explicit EnvelopeSimulation(std::uint64_t seed) : random(seed) {}
  // The measured envelope of the ion of this formula at charge 1.
  Envelope Of(const chemistry::Formula& ion);

  std::mt19937_64 random;  // for what a tool draws beside the envelopes

 private:
  std::normal_distribution<double> mzError_{0, 2e-6};
  std::normal_distribution<double> intensityError_{0, 0.05};
};

}  // namespace velmora::formula
