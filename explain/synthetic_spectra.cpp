#include "synthetic_spectra.h"

#include "ion_list.h"
#include "isotope_envelopes.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace velmora::explain {
namespace {

// How plausible an ion is for a molecule of this mass: multiply charged
// ions come from large molecules, multimers from small ones.
double SizeFactor(const chemistry::IonSpecies& ion, double mass) {
  double factor = 1;
  const int size = std::abs(ion.charge);
  if (size >= 2) factor *= mass < 400 ? 0 : (mass < 1000 ? 1 : 4);
  if (size >= 3) factor *= mass < 900 ? 0 : 1;
  if (ion.multimer == 2) factor *= mass > 700 ? 0 : 1;
  if (ion.multimer == 3) factor *= mass > 400 ? 0 : 1;
  return factor;
}

}  // namespace

std::vector<Compound> LoadCompounds(const QString& path) {
  std::vector<Compound> compounds;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return compounds;
  const QString text = QString::fromUtf8(file.readAll());
  for (QStringView line : QStringView(text).split(u'\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const auto fields = line.split(u'\t');
    if (fields.size() != 2) continue;
    const auto formula = chemistry::ParseFormula(fields[1]);
    if (!formula) continue;
    const bool heavy = formula->Count("Cl") + formula->Count("Br") + formula->Count("S") > 0;
    compounds.push_back({fields[0].toString(), *formula, chemistry::MonoisotopicMass(*formula), heavy,
                         formula->Count("Cl") + formula->Count("Br")});
  }
  return compounds;
}

double SyntheticSpectra::WithError(double mz) {
  const double ppm = Uniform(1, 5) * (Uniform(0, 1) < 0.5 ? -1 : 1);
  return mz * (1 + ppm * 1e-6);
}

void SyntheticSpectra::AddIons(const Compound& compound, spectra::Polarity polarity, SyntheticSpectrum& spectrum) {
  std::vector<const IonEntry*> pool;
  std::vector<double> weights;
  for (const IonEntry& ion : DefaultIonList(polarity)) {
    chemistry::Formula atoms;
    atoms.Add(compound.formula, ion.species.multimer);
    atoms.Add(ion.species.delta);
    const double weight = ion.prior * SizeFactor(ion.species, compound.mass);
    if (atoms.HasNegativeCount() || weight <= 0) continue;
    pool.push_back(&ion);
    weights.push_back(weight);
  }
  const int wanted = std::uniform_int_distribution<int>(2, 6)(random_);
  std::vector<const IonEntry*> chosen;
  while (static_cast<int>(chosen.size()) < wanted && !pool.empty()) {
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    const std::size_t at = pick(random_);
    chosen.push_back(pool[at]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
    weights.erase(weights.begin() + static_cast<std::ptrdiff_t>(at));
  }
  std::vector<double> intensities;
  for (const IonEntry* ion : chosen)
    intensities.push_back(std::pow(ion->prior, 0.7) * std::exp(std::normal_distribution<double>(0, 0.8)(random_)));
  const double top = *std::max_element(intensities.begin(), intensities.end());
  const double floor = 0.002;  // isotope peaks below 0.2 % of the base peak are not seen
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const IonEntry& ion = *chosen[i];
    chemistry::Formula atoms;
    atoms.Add(compound.formula, ion.species.multimer);
    atoms.Add(ion.species.delta);
    const auto pattern = chemistry::PatternOf(atoms, chemistry::kHalogenPatternLast);
    const int size = std::abs(ion.species.charge);
    const double relative = intensities[i] / top;
    for (std::size_t k = 0; k < pattern->relative.size(); ++k) {
      const double intensity = relative * pattern->relative[k] * (k == 0 ? 1 : 1 + std::normal_distribution<double>(0, 0.05)(random_));
      if (intensity < floor) continue;
      const double mz = (pattern->mass[k] - ion.species.charge * chemistry::kElectronMass) / size;
      spectrum.peaks.push_back({WithError(mz), intensity * 1e5});
    }
    spectrum.ions.push_back(ion.notation);
    if (size >= 2 || ion.species.multimer >= 2) spectrum.dimerOrMultiplyCharged = true;
  }
}

SyntheticSpectrum SyntheticSpectra::Make(const Compound& compound, spectra::Polarity polarity, int noisePeaks) {
  SyntheticSpectrum spectrum;
  spectrum.polarity = polarity;
  spectrum.trueMass = compound.mass;
  AddIons(compound, polarity, spectrum);
  double highest = 0;
  for (const spectra::Peak& peak : spectrum.peaks) highest = std::max(highest, peak.mz);
  const int noise = noisePeaks >= 0 ? noisePeaks : std::uniform_int_distribution<int>(5, 30)(random_);
  for (int i = 0; i < noise; ++i) {
    const double intensity = 1e5 * std::exp(Uniform(std::log(0.005), std::log(0.15)));
    spectrum.peaks.push_back({Uniform(50, highest + 100), intensity});
  }
  std::sort(spectrum.peaks.begin(), spectrum.peaks.end(),
            [](const spectra::Peak& a, const spectra::Peak& b) { return a.mz < b.mz; });
  return spectrum;
}

std::vector<spectra::Peak> SyntheticSpectra::Crowded(const std::vector<Compound>& compounds, std::size_t size) {
  std::vector<spectra::Peak> peaks;
  while (peaks.size() < size * 3 / 4) {
    const Compound& compound = compounds[std::uniform_int_distribution<std::size_t>(0, compounds.size() - 1)(random_)];
    SyntheticSpectrum one;
    AddIons(compound, spectra::Polarity::kPositive, one);
    const double scale = std::exp(Uniform(std::log(0.01), 0));
    for (spectra::Peak peak : one.peaks) {
      peak.intensity *= scale;
      peaks.push_back(peak);
    }
  }
  while (peaks.size() < size) peaks.push_back({Uniform(50, 1500), 1e5 * std::exp(Uniform(std::log(0.001), std::log(0.05)))});
  peaks.resize(size);
  std::sort(peaks.begin(), peaks.end(), [](const spectra::Peak& a, const spectra::Peak& b) { return a.mz < b.mz; });
  return peaks;
}

}  // namespace velmora::explain

namespace velmora::explain {

bool WriteSyntheticMgf(const QString& path, const std::vector<Compound>& compounds, int count, bool ms2) {
  QFile file(path);
  if (compounds.empty() || !file.open(QIODevice::WriteOnly)) return false;
  SyntheticSpectra spectra(11);
  QByteArray block;
  for (int i = 0; i < count; ++i) {
    // The precursor is the compound's [M+H]+; the fragments are peaks below it.
    const Compound& compound = compounds[static_cast<std::size_t>(i) % compounds.size()];
    const double precursor = compound.mass + 1.007276;
    const SyntheticSpectrum spectrum = spectra.Make(compound, spectra::Polarity::kPositive);
    block += "BEGIN IONS\nTITLE=synthetic " + QByteArray::number(i + 1) + '\n';
    if (ms2) block += "PEPMASS=" + QByteArray::number(precursor, 'f', 5) + "\nCHARGE=1+\nMSLEVEL=2\n";
    for (const spectra::Peak& peak : spectrum.peaks)
      block += QByteArray::number(peak.mz, 'f', 5) + ' ' + QByteArray::number(peak.intensity, 'f', 0) + '\n';
    block += "END IONS\n\n";
    if (block.size() > (1 << 20)) {
      if (file.write(block) != block.size()) return false;
      block.clear();
    }
  }
  return file.write(block) == block.size() && file.flush();
}

}  // namespace velmora::explain
