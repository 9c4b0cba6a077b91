/*
 * Simulates liquid chromatography runs whose ions are known in advance and writes them as mzML
 * with a table of the truth. A compound, written by hand or drawn at random, goes through Add,
 * which turns it into one truth record per ion; Build then renders those records scan by scan with
 * noise, drift and jitter. Draw, Build and AddIsomerPairs take their random numbers from the
 * builder's one generator, so the seed and the order of calls together decide the run. Compounds
 * must be added before Build, which copies the records as they stand. WriteMzMl and WriteTruth
 * work on the finished data and need no builder.
 */
#include "synthetic_runs.h"

#include "file_replacement.h"
#include "molecular_formula.h"
#include "ion_species.h"
#include "isotope_pattern.h"
#include "text_files.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace velmora::features {

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. AddIsomerPairs looks entries up by their exact name, and the first entry is its
// fallback.
const std::vector<RunCompound>& RunCompounds() {
  // Published molecular formulas; the masses follow from the element masses.
  // The isomer pairs (leucine and isoleucine, glucose and fructose, citric
  // and isocitric acid, codeine and hydrocodone, morphine and hydromorphone,
  // testosterone and DHEA) share one m/z.
  static const std::vector<RunCompound> compounds = {
      {"glycine", "C2H5NO2"},          {"alanine", "C3H7NO2"},          {"serine", "C3H7NO3"},
      {"proline", "C5H9NO2"},          {"valine", "C5H11NO2"},          {"threonine", "C4H9NO3"},
      {"leucine", "C6H13NO2"},         {"isoleucine", "C6H13NO2"},      {"asparagine", "C4H8N2O3"},
      {"glutamine", "C5H10N2O3"},      {"glutamic acid", "C5H9NO4"},    {"lysine", "C6H14N2O2"},
      {"methionine", "C5H11NO2S"},     {"histidine", "C6H9N3O2"},       {"phenylalanine", "C9H11NO2"},
      {"arginine", "C6H14N4O2"},       {"tyrosine", "C9H11NO3"},        {"tryptophan", "C11H12N2O2"},
      {"glucose", "C6H12O6"},          {"fructose", "C6H12O6"},         {"sucrose", "C12H22O11"},
      {"citric acid", "C6H8O7"},       {"isocitric acid", "C6H8O7"},    {"malic acid", "C4H6O5"},
      {"creatine", "C4H9N3O2"},        {"creatinine", "C4H7N3O"},       {"uric acid", "C5H4N4O3"},
      {"adenosine", "C10H13N5O4"},     {"guanosine", "C10H13N5O5"},     {"uridine", "C9H12N2O6"},
      {"cytidine", "C9H13N3O5"},       {"glutathione", "C10H17N3O6S"},  {"carnitine", "C7H15NO3"},
      {"acetylcarnitine", "C9H17NO4"}, {"taurine", "C2H7NO3S"},         {"hypoxanthine", "C5H4N4O"},
      {"riboflavin", "C17H20N4O6"},    {"pantothenic acid", "C9H17NO5"}, {"biotin", "C10H16N2O3S"},
      {"cortisol", "C21H30O5"},        {"testosterone", "C19H28O2"},    {"dehydroepiandrosterone", "C19H28O2"},
      {"progesterone", "C21H30O2"},    {"palmitic acid", "C16H32O2"},   {"oleic acid", "C18H34O2"},
      {"serotonin", "C10H12N2O"},      {"melatonin", "C13H16N2O2"},     {"kynurenine", "C10H12N2O3"},
      {"hippuric acid", "C9H9NO3"},    {"cholic acid", "C24H40O5"},     {"taurocholic acid", "C26H45NO7S"},
      {"citrulline", "C6H13N3O3"},     {"chlorogenic acid", "C16H18O9"}, {"quercetin", "C15H10O7"},
      {"caffeine", "C8H10N4O2"},       {"theophylline", "C7H8N4O2"},    {"paracetamol", "C8H9NO2"},
      {"ibuprofen", "C13H18O2"},       {"naproxen", "C14H14O3"},        {"diclofenac", "C14H11Cl2NO2"},
      {"chlorpromazine", "C17H19ClN2S"}, {"carbamazepine", "C15H12N2O"}, {"atenolol", "C14H22N2O3"},
      {"propranolol", "C16H21NO2"},    {"metoprolol", "C15H25NO3"},     {"omeprazole", "C17H19N3O3S"},
      {"diazepam", "C16H13ClN2O"},     {"lorazepam", "C15H10Cl2N2O2"},  {"clozapine", "C18H19ClN4"},
      {"haloperidol", "C21H23ClFNO2"}, {"loratadine", "C22H23ClN2O2"},  {"triclosan", "C12H7Cl3O2"},
      {"chloramphenicol", "C11H12Cl2N2O5"}, {"furosemide", "C12H11ClN2O5S"}, {"sulfamethoxazole", "C10H11N3O3S"},
      {"trimethoprim", "C14H18N4O3"},  {"ciprofloxacin", "C17H18FN3O3"}, {"amoxicillin", "C16H19N3O5S"},
      {"bromazepam", "C14H10BrN3O"},   {"brompheniramine", "C16H19BrN2"}, {"ambroxol", "C13H18Br2N2O"},
      {"verapamil", "C27H38N2O4"},     {"nifedipine", "C17H18N2O6"},    {"losartan", "C22H23ClN6O"},
      {"warfarin", "C19H16O4"},        {"morphine", "C17H19NO3"},       {"hydromorphone", "C17H19NO3"},
      {"codeine", "C18H21NO3"},        {"hydrocodone", "C18H21NO3"},    {"tramadol", "C16H25NO2"},
      {"cocaine", "C17H21NO4"},        {"lidocaine", "C14H22N2O"},      {"ketamine", "C13H16ClNO"},
      {"amitriptyline", "C20H23N"},    {"quetiapine", "C21H25N3O2S"},   {"sildenafil", "C22H30N6O4S"},
      {"dexamethasone", "C22H29FO5"},  {"reserpine", "C33H40N2O9"},     {"erythromycin", "C37H67NO13"},
  };
  return compounds;
}

SyntheticRunBuilder::SyntheticRunBuilder(RunShape shape, std::uint64_t seed) : shape_(shape), random_(seed) {}

// Uses no random numbers, so adding a compound does not itself shift later draws. It stops at the
// first ion that fails, and the ions of the compound recorded before that one stay in the truth.
Expected<void> SyntheticRunBuilder::Add(const ElutingCompound& compound) {
  const auto formula = chemistry::ParseFormula(compound.formula);
  if (!formula) return formula.failure();
  const double mass = chemistry::MonoisotopicMass(*formula);
  for (const auto& [notation, relative] : compound.ions) {
    const auto species = chemistry::ParseIonSpecies(notation);
    if (!species) return species.failure();
    chemistry::Formula ionFormula;
    // The molecule goes in once per multimer and then the adduct's atoms: for [2M+H]+ of glycine,
    // C2H5NO2 gives C4H10N2O4 and then C4H11N2O4. The isotope pattern must come from this whole
    // ion, not from the molecule alone.
    ionFormula.Add(*formula, species->multimer);
    ionFormula.Add(species->delta);
    // A loss can ask for atoms the molecule lacks: [M+H-H2O]+ of amitriptyline, C20H23N, would
    // leave minus one oxygen, and there is no pattern for that.
    if (ionFormula.HasNegativeCount())
      return Failure{QStringLiteral("%1 cannot lose what %2 takes away").arg(compound.name, notation)};
    const auto pattern = chemistry::PatternOf(ionFormula);
    if (!pattern) return Failure{QStringLiteral("%1: no isotope pattern for %2").arg(compound.name, notation)};
    IonTruth ion;
    ion.compound = compound.name;
    ion.formula = compound.formula;
    ion.neutralMass = mass;
    ion.ion = chemistry::IonNotation(*species);
    ion.charge = species->charge;
    ion.rt = compound.rt;
    // One factor for the ion and its isotopes, so the pattern moves as a whole: 5 ppm is a factor
    // of 1.000005, which moves m/z 200 by 0.001.
    const double shift = 1 + compound.mzShiftPpm * 1e-6;
    ion.mz = chemistry::IonMz(*species, mass) * shift;
    ion.height = compound.height * relative;
    ion.fwhm = compound.fwhm;
    ion.tailing = compound.tailing;
    // The division needs the size of the charge, while the electron correction below keeps its
    // sign: a positive ion loses electron masses and a negative one gains them. For a charge of 2
    // the isotope peaks stand about 0.5 apart.
    const int z = std::abs(species->charge);
    for (std::size_t k = 0; k < pattern->relative.size(); ++k) {
      // The pattern's masses are of the neutral formula; the ion lacks (or
      // carries) the electrons of its charge.
      ion.isotopeMz.push_back((pattern->mass[k] - species->charge * chemistry::kElectronMass) / z * shift);
      // Kept in step with isotopeMz: Build reads both lists with the same index.
      ion.isotopeRelative.push_back(pattern->relative[k]);
    }
    truth_.push_back(std::move(ion));
  }
  return {};
}

// Only returns the compound; the caller may change it and must pass it to Add for it to appear in
// the run. Both heights must be above zero, since their logarithms are taken, and each low bound
// must not exceed its high one.
ElutingCompound SyntheticRunBuilder::Draw(const RunCompound& compound, double fwhmLow, double fwhmHigh,
                                          double heightLow, double heightHigh) {
  const auto uniform = [this](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
  };
  ElutingCompound eluting;
  eluting.name = QString::fromUtf8(compound.name);
  eluting.formula = QString::fromUtf8(compound.formula);
  eluting.fwhm = uniform(fwhmLow, fwhmHigh);
  const double margin = 2 * eluting.fwhm;
  // The apex stays two widths away from both ends of the run. The max keeps the range valid in a
  // short run: from 0 to 10 with a width of 4 the margin is 8, the upper end would be 2, and so
  // both bounds become 8.
  eluting.rt = uniform(shape_.rtStart + margin, std::max(shape_.rtStart + margin, shape_.rtEnd - margin));
  // Uniform in the logarithm, so that weak compounds are as common as strong ones: between 5e4 and
  // 1e7 half of the heights fall below about 7e5, where a plain uniform draw would put half below
  // 5e6.
  eluting.height = std::exp(uniform(std::log(heightLow), std::log(heightHigh)));
  // A polarity other than negative, an unknown one included, gets the positive ions.
  const bool positive = shape_.polarity != spectra::Polarity::kNegative;
  const std::vector<QString> others =
      positive ? std::vector<QString>{"[M+Na]+", "[M+K]+", "[M+NH4]+", "[M+H-H2O]+", "[2M+H]+", "[M+2H]2+"}
               : std::vector<QString>{"[M+Cl]-", "[M+HCOO]-", "[M+CH3COO]-", "[2M-H]-"};
  // The main ion has the relative height 1, so the compound's height is the height of this ion
  // before its isotopes are scaled.
  eluting.ions.emplace_back(positive ? QStringLiteral("[M+H]+") : QStringLiteral("[M-H]-"), 1.0);
  std::vector<QString> pool = others;
  // Shuffling and taking the front of the list picks ions without repeats.
  std::shuffle(pool.begin(), pool.end(), random_);
  // Both bounds are included: two to five of the six positive ions, but two to four in negative
  // mode, where the pool has four.
  const int count = std::uniform_int_distribution<int>(2, std::min<int>(5, static_cast<int>(pool.size())))(random_);
  for (int i = 0; i < count; ++i) eluting.ions.emplace_back(pool[static_cast<std::size_t>(i)], std::exp(uniform(std::log(0.05), std::log(0.6))));
  return eluting;
}

namespace {

// A bi-Gaussian: the leading side of the given width, the trailing side
// 1 + tailing times as wide, the apex at rt.
double Elution(double t, double rt, double fwhm, double tailing) {
  // 2.354820045 is 2 sqrt(2 ln 2), the full width at half maximum of a Gaussian in standard
  // deviations. With a width of 2 and a tailing of 0.5 the half height is reached 1 before the
  // apex and 1.5 after it, so the whole peak is 2.5 wide.
  const double sigma = fwhm / 2.354820045 * (t > rt ? 1 + tailing : 1);
  const double d = (t - rt) / sigma;
  return std::exp(-0.5 * d * d);
}

// Profile points of the centroids: each a Gaussian of the resolving power's
// width, sampled a fifth of a half width apart over the stretches where
// they stand, with a zero at each end.
std::vector<spectra::Peak> Profile(std::vector<spectra::Peak> centroids, double resolution) {
  // The sweep below only looks ahead, so it needs ascending m/z.
  std::sort(centroids.begin(), centroids.end(), [](const auto& a, const auto& b) { return a.mz < b.mz; });
  std::vector<spectra::Peak> points;
  std::size_t i = 0;
  while (i < centroids.size()) {
    // At a constant resolving power the width grows with m/z: at 60000 a peak at 300 is 0.005 wide
    // at half height, a standard deviation of about 0.0021.
    const auto sigmaOf = [resolution](double mz) { return mz / resolution / 2.354820045; };
    std::size_t j = i + 1;
    double reach = centroids[i].mz + 4 * sigmaOf(centroids[i].mz);
    // Gathers centroids i to j - 1 into one stretch as long as their four-sigma ranges overlap.
    // Sampled apart, neighbours would give two interleaved sets of points instead of one summed
    // signal.
    while (j < centroids.size() && centroids[j].mz - 4 * sigmaOf(centroids[j].mz) < reach) {
      reach = std::max(reach, centroids[j].mz + 4 * sigmaOf(centroids[j].mz));
      ++j;
    }
    const double low = centroids[i].mz - 4 * sigmaOf(centroids[i].mz);
    // A tenth of the full width of the stretch's first centroid, used for the whole stretch. A
    // lone centroid spans eight standard deviations and so gets about 34 points.
    const double step = sigmaOf(centroids[i].mz) * 2.354820045 / 10;
    points.push_back({low - step, 0});
    for (double x = low; x <= reach; x += step) {
      double y = 0;
      for (std::size_t k = i; k < j; ++k) {
        const double d = (x - centroids[k].mz) / sigmaOf(centroids[k].mz);
        // The Gaussian is 1 at its centre, so a lone centroid's intensity becomes the height of
        // its profile peak, not its area.
        y += centroids[k].intensity * std::exp(-0.5 * d * d);
      }
      points.push_back({x, y});
    }
    points.push_back({reach + step, 0});
    i = j;
  }
  return points;
}

}  // namespace

// Draws from the shared generator, so a second call gives the same ions with other noise and
// errors. The truth holds each added ion, including those too weak to pass the detection limit in
// any scan.
SyntheticRun SyntheticRunBuilder::Build() {
  SyntheticRun run;
  run.truth = truth_;
  std::normal_distribution<double> normal(0, 1);
  std::uniform_real_distribution<double> unit(0, 1);
  // The rate ln 2 / noiseHeight makes noiseHeight the median, not the mean: at 1000 half of the
  // draws lie below 1000 and their mean is about 1443. The detection limit cuts the low ones
  // afterwards. noiseHeight must be above zero.
  std::exponential_distribution<double> exponential(std::log(2.0) / shape_.noiseHeight);
  // The ions in order of their start, so that each scan looks at few.
  std::vector<const IonTruth*> ions;
  // These pointers lead into run.truth, which must not grow or be reordered until the scans are
  // done.
  for (const IonTruth& ion : run.truth) ions.push_back(&ion);
  // Four standard deviations, where the elution has fallen to exp(-8), about 0.0003 of the apex.
  // The two sides must use the same widths as Elution: a width of 2 with a tailing of 0.5 reaches
  // 3.4 before the apex and 5.1 after it.
  const auto reachBefore = [](const IonTruth& ion) { return 4 * ion.fwhm / 2.354820045; };
  const auto reachAfter = [](const IonTruth& ion) { return 4 * ion.fwhm / 2.354820045 * (1 + ion.tailing); };
  std::sort(ions.begin(), ions.end(), [&](const IonTruth* a, const IonTruth* b) {
    return a->rt - reachBefore(*a) < b->rt - reachBefore(*b);
  });
  // Counts the scan at rtStart as well: 0 to 10 every 3 gives floor(3.33) + 1 = 4 scans, at 0, 3,
  // 6 and 9.
  const int scanCount = static_cast<int>(std::floor((shape_.rtEnd - shape_.rtStart) / shape_.scanInterval)) + 1;
  int index = 0;
  for (int s = 0; s < scanCount; ++s) {
    const double t = shape_.rtStart + s * shape_.scanInterval;
    // Drawn for every scan, kept or not, so that the rest of the run does
    // not change with the share of missing scans.
    const bool missing = unit(random_) < shape_.missingScans;
    // Runs in a straight line from -driftPpm at the start through zero at the middle to +driftPpm
    // at rtEnd, the same for each ion peak of a scan. It needs rtEnd to be later than rtStart.
    const double drift = shape_.driftPpm * (2 * (t - shape_.rtStart) / (shape_.rtEnd - shape_.rtStart) - 1);
    std::vector<spectra::Peak> peaks;
    for (const IonTruth* ion : ions) {
      // The ions are sorted by start, so those after this one have not begun either. Their ends
      // are in no order, which is why an ion that is over is skipped with continue and does not
      // end the loop.
      if (ion->rt - reachBefore(*ion) > t) break;
      if (ion->rt + reachAfter(*ion) < t) continue;
      const double elution = Elution(t, ion->rt, ion->fwhm, ion->tailing);
      for (std::size_t k = 0; k < ion->isotopeMz.size(); ++k) {
        const double height = ion->height * ion->isotopeRelative[k] * elution * (1 + shape_.heightJitter * normal(random_));
        const double error = drift + shape_.mzErrorPpm * normal(random_);
        // Tested after both random numbers are drawn, so a different limit does not change the
        // numbers the later peaks get. The noise loop keeps to the same order.
        if (height < shape_.detectionLimit) continue;
        // Drift and random error add up in ppm: 2 and 1 move a peak at m/z 500 by 0.0015.
        peaks.push_back({ion->isotopeMz[k] * (1 + error * 1e-6), height});
      }
    }
    // noisePeaks is the number of tries; those below the detection limit leave fewer peaks. Noise
    // is spread evenly over the m/z range and takes no drift.
    for (int n = 0; n < shape_.noisePeaks; ++n) {
      const double mz = shape_.mzLow + unit(random_) * (shape_.mzHigh - shape_.mzLow);
      const double height = exponential(random_);
      if (height >= shape_.detectionLimit) peaks.push_back({mz, height});
    }
    // Must stay below the two loops that draw the scan's peaks, or a missing scan would shift the
    // random numbers of the scans after it.
    if (missing) continue;
    spectra::Spectrum scan;
    // The index counts the kept scans without a break, while the title keeps the place in the full
    // series: if the second scan is missing, the third has index 2 and the title scan=3.
    scan.index = ++index;
    scan.title = QStringLiteral("scan=%1").arg(s + 1);
    scan.msLevel = 1;
    scan.retentionTime = t;
    scan.polarity = shape_.polarity;
    if (shape_.profile) {
      scan.centroided = false;
      scan.peaks = Profile(std::move(peaks), shape_.resolution);
    } else {
      std::sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) { return a.mz < b.mz; });
      // Peaks closer than the resolving power tells apart are one centroid,
      // as the instrument would write them.
      for (const spectra::Peak& peak : peaks) {
        spectra::Peak* last = scan.peaks.empty() ? nullptr : &scan.peaks.back();
        // Compared with the running mean of the merged peak, so a third close peak can join as
        // well. At a resolution of 60000, peaks at 300.000 (3000) and 300.004 (1000) are closer
        // than 0.005 and become one at 300.001 with 4000.
        if (last && peak.mz - last->mz < peak.mz / shape_.resolution) {
          const double total = last->intensity + peak.intensity;
          last->mz = (last->mz * last->intensity + peak.mz * peak.intensity) / total;
          last->intensity = total;
        } else {
          scan.peaks.push_back(peak);
        }
      }
    }
    run.scans.push_back(std::move(scan));
  }
  return run;
}

namespace {

// Eight bytes a value, copied in the machine's own byte order: three values make 24 bytes and 32
// characters of base64. The buffer can start uninitialized because the copy fills it whole.
QByteArray Base64Doubles(const std::vector<double>& values) {
  QByteArray bytes(static_cast<qsizetype>(values.size() * 8), Qt::Uninitialized);
  if (!values.empty()) std::memcpy(bytes.data(), values.data(), values.size() * 8);  // little-endian, as mzML wants
  return bytes.toBase64();
}

QByteArray Param(const char* accession, const char* name, const QByteArray& value = {}) {
  return QByteArray("<cvParam cvRef=\"MS\" accession=\"") + accession + "\" name=\"" + name + "\" value=\"" + value +
         "\"/>\n";
}

// encodedLength counts the base64 characters, not the values or their bytes. The two fixed
// parameters must agree with what Base64Doubles makes: uncompressed 64-bit values.
QByteArray ArrayElement(const QByteArray& text, const char* accession, const char* name) {
  return "<binaryDataArray encodedLength=\"" + QByteArray::number(text.size()) + "\">\n" +
         Param("MS:1000523", "64-bit float") + Param("MS:1000576", "no compression") + Param(accession, name) +
         "<binary>" + text + "</binary>\n</binaryDataArray>\n";
}

}  // namespace

// Writes front to back in one pass, noting where each spectrum starts, and puts the index of those
// places at the end. The caller gets back a failure to open or the result of Commit.
Expected<void> WriteMzMl(const QString& path, const std::vector<spectra::Spectrum>& scans) {
  ResultFileWriter out(path);
  if (auto opened = out.Open(); !opened) return opened;
  out.WriteEncoded(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<indexedmzML xmlns=\"http://psi.hupo.org/ms/mzml\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://psi.hupo.org/ms/mzml http://psidev.info/files/ms/mzML/xsd/mzML1.1.2_idx.xsd\">\n"
      "<mzML xmlns=\"http://psi.hupo.org/ms/mzml\" id=\"synthetic\" version=\"1.1.0\">\n"
      "<cvList count=\"2\">\n<cv id=\"MS\" fullName=\"Proteomics Standards Initiative Mass Spectrometry Ontology\" "
      "version=\"4.1.12\" URI=\"https://raw.githubusercontent.com/HUPO-PSI/psi-ms-CV/master/psi-ms.obo\"/>\n"
      "<cv id=\"UO\" fullName=\"Unit Ontology\" version=\"09:04:2014\" "
      "URI=\"https://raw.githubusercontent.com/bio-ontology-research-group/unit-ontology/master/unit.obo\"/>\n"
      "</cvList>\n<fileDescription>\n<fileContent>\n" +
      Param("MS:1000579", "MS1 spectrum") +
      "</fileContent>\n</fileDescription>\n<softwareList count=\"1\">\n<software id=\"velmora\" version=\"1\">\n" +
      Param("MS:1000799", "custom unreleased software tool", "velmora synthetic run") +
      "</software>\n</softwareList>\n<instrumentConfigurationList count=\"1\">\n<instrumentConfiguration id=\"IC\">\n" +
      Param("MS:1000031", "instrument model") +
      "</instrumentConfiguration>\n</instrumentConfigurationList>\n<dataProcessingList count=\"1\">\n"
      "<dataProcessing id=\"synthetic\">\n<processingMethod order=\"0\" softwareRef=\"velmora\">\n" +
      Param("MS:1000544", "Conversion to mzML") +
      "</processingMethod>\n</dataProcessing>\n</dataProcessingList>\n"
      "<run id=\"synthetic\" defaultInstrumentConfigurationRef=\"IC\">\n<spectrumList count=\"" +
      QByteArray::number(static_cast<qint64>(scans.size())) + "\" defaultDataProcessingRef=\"synthetic\">\n");
  std::vector<std::pair<QByteArray, qint64>> offsets;
  std::vector<double> mz;
  std::vector<double> intensity;
  for (std::size_t i = 0; i < scans.size(); ++i) {
    const spectra::Spectrum& scan = scans[i];
    const QByteArray id = scan.title.isEmpty() ? "scan=" + QByteArray::number(scan.index) : scan.title.toUtf8();
    // Read before the element is written, so the offset is that of its opening bracket, as the
    // index requires. The id must be the same text in the spectrum and in the index.
    offsets.emplace_back(id, out.size());
    mz.clear();
    intensity.clear();
    for (const spectra::Peak& peak : scan.peaks) {
      mz.push_back(peak.mz);
      intensity.push_back(peak.intensity);
    }
    // mzML counts spectra from 0 without gaps, so the position in the list is written here and not
    // scan.index, which Build starts at 1.
    QByteArray s = "<spectrum index=\"" + QByteArray::number(static_cast<qint64>(i)) + "\" id=\"" + id +
                   "\" defaultArrayLength=\"" + QByteArray::number(static_cast<qint64>(mz.size())) + "\">\n" +
                   Param("MS:1000511", "ms level", QByteArray::number(scan.msLevel == 0 ? 1 : scan.msLevel)) +
                   Param("MS:1000579", "MS1 spectrum");
    if (scan.polarity == spectra::Polarity::kPositive) s += Param("MS:1000130", "positive scan");
    if (scan.polarity == spectra::Polarity::kNegative) s += Param("MS:1000129", "negative scan");
    s += scan.centroided ? Param("MS:1000127", "centroid spectrum") : Param("MS:1000128", "profile spectrum");
    s += "<scanList count=\"1\">\n" + Param("MS:1000795", "no combination") + "<scan>\n";
    // Written out by hand because Param has no place for a unit. A scan without a time gets no
    // such entry.
    if (scan.retentionTime)
      s += "<cvParam cvRef=\"MS\" accession=\"MS:1000016\" name=\"scan start time\" value=\"" +
           QByteArray::number(*scan.retentionTime, 'f', 4) +
           "\" unitCvRef=\"UO\" unitAccession=\"UO:0000010\" unitName=\"second\"/>\n";
    s += "</scan>\n</scanList>\n<binaryDataArrayList count=\"2\">\n" +
         ArrayElement(Base64Doubles(mz), "MS:1000514", "m/z array") +
         ArrayElement(Base64Doubles(intensity), "MS:1000515", "intensity array") +
         "</binaryDataArrayList>\n</spectrum>\n";
    out.WriteEncoded(s);
  }
  out.WriteEncoded("</spectrumList>\n</run>\n</mzML>\n");
  // Taken just before the index text is written, which begins with the indexList element; anything
  // written in between would make indexListOffset point elsewhere.
  const qint64 indexList = out.size();
  QByteArray index = "<indexList count=\"1\">\n<index name=\"spectrum\">\n";
  for (const auto& [id, offset] : offsets)
    index += "<offset idRef=\"" + id + "\">" + QByteArray::number(offset) + "</offset>\n";
  index += "</index>\n</indexList>\n<indexListOffset>" + QByteArray::number(indexList) +
           "</indexListOffset>\n</indexedmzML>\n";
  out.WriteEncoded(index);
  return out.Commit();
}

// One row per ion, tab separated. The last column is the number of isotope peaks, not their m/z.
Expected<void> WriteTruth(const QString& path, const std::vector<IonTruth>& truth) {
  ResultFileWriter out(path);
  if (auto opened = out.Open(); !opened) return opened;
  out.Write(u"compound\tformula\tneutral_mass\tion\tcharge\trt\tmz\theight\tfwhm\tisotopes\n");
  for (const IonTruth& ion : truth) {
    // Each arg call fills the lowest markers still open: the first takes %1 to %4, the charge %5,
    // the next four %6 to %9 and the count %10. A new column needs its place in the header, the
    // markers and this order.
    out.Write(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\t%10\n")
                  .arg(ion.compound, ion.formula, QString::number(ion.neutralMass, 'f', 6), ion.ion)
                  .arg(ion.charge)
                  .arg(QString::number(ion.rt, 'f', 2), QString::number(ion.mz, 'f', 6), QString::number(ion.height, 'g', 6),
                       QString::number(ion.fwhm, 'f', 2))
                  .arg(ion.isotopeMz.size()));
  }
  return out.Commit();
}

// Adds three rounds of six pairs, 36 compounds in all, each pair of equal formula and partly
// separated in time, so that only the elution tells the two apart.
void AddIsomerPairs(SyntheticRunBuilder& b) {
  const std::vector<std::pair<const char*, const char*>> pairs = {
      {"leucine", "isoleucine"}, {"glucose", "fructose"}, {"citric acid", "isocitric acid"},
      {"codeine", "hydrocodone"}, {"morphine", "hydromorphone"}, {"testosterone", "dehydroepiandrosterone"}};
  // Returns a copy; a name that is not in the table gives the first compound, glycine.
  const auto find = [](const char* name) {
    for (const RunCompound& c : RunCompounds())
      if (std::string(c.name) == name) return c;
    return RunCompounds()[0];
  };
  auto& random = b.Random();
  for (int round = 0; round < 3; ++round) {
    for (const auto& [first, second] : pairs) {
      const double apart = std::uniform_real_distribution<double>(3, 10)(random);
      ElutingCompound a = b.Draw(find(first), 1, 2, 5e4, 1e7);
      // Replaces the drawn width so that the apexes stand 1.5 to 2 widths apart: 6 seconds apart
      // at a ratio of 2 gives a width of 3. Name, formula, height and ions stay as drawn.
      a.fwhm = apart / std::uniform_real_distribution<double>(1.5, 2.0)(random);
      // The rounds start 180 seconds apart and spread over 140, so even a second isomer, at most
      // 10 later, comes before the next round. The apexes lie between 30 and 540 seconds whatever
      // the shape's times are, so the run must cover that span.
      a.rt = 30 + round * 180 + std::uniform_real_distribution<double>(0, 140)(random);
      ElutingCompound c = b.Draw(find(second), 1, 2, 5e4, 1e7);
      c.fwhm = a.fwhm;
      c.rt = a.rt + apart;
      // exp(1.1) is about 3, so the second isomer is between a third and three times as high as
      // the first.
      c.height = a.height * std::exp(std::uniform_real_distribution<double>(-1.1, 1.1)(random));
      // With the same ions at the same relative heights, each ion of the first isomer has a
      // partner at its m/z.
      c.ions = a.ions;
      b.Add(a);
      b.Add(c);
    }
  }
}

}  // namespace velmora::features
