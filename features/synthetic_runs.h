#pragma once

// Synthetic LC-MS runs of real compounds with the truth of every ion, for
// the tests, the quality measurement, the benchmark and the ion grouping.
// Each compound elutes once (a Gaussian, or tailing to the right) and shows
// as several ions of its mode, each with its isotope peaks from IsoSpec's
// pattern; every centroid carries an m/z error and a height jitter, the run
// a calibration drift, noise peaks and, if asked, missing scans or profile
// data. The same seed gives the same run.

#include "expected.h"
#include "spectrum.h"

#include <QString>

#include <cstdint>
#include <random>
#include <vector>

namespace velmora::features {

// A compound of the shipped table: its name and its molecular formula.
struct RunCompound {
  const char* name;
  const char* formula;
};
const std::vector<RunCompound>& RunCompounds();

// What the run holds of one ion: enough to score a feature finder and an
// ion grouping against it.
struct IonTruth {
  QString compound;
  QString formula;        // the molecule's
  double neutralMass = 0; // M, monoisotopic
  QString ion;            // "[M+Na]+"
  int charge = 1;         // signed
  double rt = 0;          // apex, seconds
  double mz = 0;          // monoisotopic m/z, before any error or drift
  double height = 0;      // apex height of the monoisotopic peak
  double fwhm = 0;        // seconds
  double tailing = 0;     // 0: Gaussian; t: the trailing side t+1 times as wide
  // The isotope peaks put in, the monoisotopic one first.
  std::vector<double> isotopeMz;
  std::vector<double> isotopeRelative;  // monoisotopic = 1
};

struct RunShape {
  spectra::Polarity polarity = spectra::Polarity::kPositive;
  double rtStart = 0;        // seconds
  double rtEnd = 600;
  double scanInterval = 0.5;
  double mzErrorPpm = 1;     // standard deviation of a centroid's m/z error
  double driftPpm = 0;       // calibration drift: from -drift at the start to +drift at the end
  double heightJitter = 0.05;  // standard deviation of a centroid's height, relative
  int noisePeaks = 100;      // per scan, spread evenly over [mzLow, mzHigh]
  double noiseHeight = 1000; // median height of a noise peak (exponentially spread)
  double mzLow = 50;
  double mzHigh = 1200;
  // Peaks below this height are not written, as an instrument's threshold.
  double detectionLimit = 200;
  double missingScans = 0;   // share of scans left out at random
  // The resolving power (m/z over the peak's full width at half height):
  // centroids closer than one width are written as one, and profile peaks
  // are that wide.
  double resolution = 240000;
  bool profile = false;      // profile scans instead of centroids
};

// One compound as it elutes, with the ions it shows and their heights
// relative to the first.
struct ElutingCompound {
  QString name;
  QString formula;
  double rt = 0;
  double fwhm = 6;
  double height = 1e6;  // of the first ion's monoisotopic peak
  double tailing = 0;
  std::vector<std::pair<QString, double>> ions;  // notation, relative height
  // Every m/z moved by this much: an unrelated compound a few ppm from a
  // real one, for the runs that test how close two ions may lie.
  double mzShiftPpm = 0;
};

struct SyntheticRun {
  std::vector<spectra::Spectrum> scans;  // MS1, in RT order, index from 1
  std::vector<IonTruth> truth;
};

class SyntheticRunBuilder {
 public:
  SyntheticRunBuilder(RunShape shape, std::uint64_t seed);

  // The failure names a formula or an ion that does not read.
  Expected<void> Add(const ElutingCompound& compound);
  // A compound of the table with its usual ions of the mode (the protonated
  // or deprotonated molecule first, then two to five of the other adducts,
  // the dimer and the doubly charged ion among them), at a random time,
  // width and height within the ranges given.
  ElutingCompound Draw(const RunCompound& compound, double fwhmLow, double fwhmHigh, double heightLow, double heightHigh);

  SyntheticRun Build();
  std::mt19937_64& Random() { return random_; }

 private:
  RunShape shape_;
  std::mt19937_64 random_;
  std::vector<IonTruth> truth_;
};

// Six pairs of isomers (one m/z each) drawn for each of three rounds of
// 180 s: 3 to 10 s apart, of one width, within a factor of three of each
// other in height (a much smaller isomer on the flank of the other is a
// shoulder, with no valley to cut at), with one polarity's ions for both.
void AddIsomerPairs(SyntheticRunBuilder& builder);

// The run as an indexed mzML with 64-bit arrays, as the spectra library and
// OpenMS read it; through a result file, so a failed write leaves nothing.
Expected<void> WriteMzMl(const QString& path, const std::vector<spectra::Spectrum>& scans);

// The truth as TSV: compound, formula, neutral_mass, ion, charge, rt, mz,
// height, fwhm, isotopes.
Expected<void> WriteTruth(const QString& path, const std::vector<IonTruth>& truth);

}  // namespace velmora::features
