#pragma once

// Synthetic MS1 spectra of real compounds for the quality measurement and
// the benchmark: two to six ions of the shipped list of a mode, drawn by
// their priors where the molecule's size makes them plausible, with their
// isotope peaks from IsoSpec's pattern, 1 to 5 ppm of error on every peak
// and noise peaks. The same seed gives the same spectra.

#include "molecular_formula.h"
#include "spectrum.h"

#include <QString>

#include <cstdint>
#include <random>
#include <vector>

namespace velmora::explain {

struct Compound {
  QString name;
  chemistry::Formula formula;
  double mass = 0;
  bool heavyElements = false;  // holds Cl, Br or S
  int halogens = 0;            // Cl and Br atoms
};

// "name<TAB>formula" lines, "#" for comments.
std::vector<Compound> LoadCompounds(const QString& path);

struct SyntheticSpectrum {
  std::vector<spectra::Peak> peaks;  // sorted by m/z
  spectra::Polarity polarity = spectra::Polarity::kPositive;
  double trueMass = 0;
  std::vector<QString> ions;  // the notations of the ions put in
  bool dimerOrMultiplyCharged = false;
};

class SyntheticSpectra {
 public:
  explicit SyntheticSpectra(std::uint64_t seed) : random_(seed) {}
  SyntheticSpectrum Make(const Compound& compound, spectra::Polarity polarity, int noisePeaks = -1);
  // A spectrum of `size` peaks: several compounds' ions and noise, for speed.
  std::vector<spectra::Peak> Crowded(const std::vector<Compound>& compounds, std::size_t size);
  std::mt19937_64& Random() { return random_; }

 private:
  double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
  void AddIons(const Compound& compound, spectra::Polarity polarity, SyntheticSpectrum& spectrum);
  double WithError(double mz);

  std::mt19937_64 random_;
};

// An MGF file of `count` synthetic positive-mode spectra of the compounds in
// turn (seed 11), for the benchmarks of whole runs: MS2 spectra whose
// precursor is the compound's [M+H]+ (with ms2), else MS1 spectra. False
// when the file cannot be written.
bool WriteSyntheticMgf(const QString& path, const std::vector<Compound>& compounds, int count, bool ms2 = true);

}  // namespace velmora::explain
