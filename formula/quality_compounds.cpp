#include "quality_compounds.h"

#include "isotope_pattern.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <algorithm>

namespace velmora::formula {

std::vector<QualityCompound> ReadQualityCompounds(const QString& path) {
  std::vector<QualityCompound> compounds;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return compounds;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith(u'#') || line.trimmed().isEmpty()) continue;
    const QStringList cells = line.split(u'\t');
    if (cells.size() < 2) continue;
    const auto parsed = chemistry::ParseFormula(cells[1]);
    if (!parsed) continue;
    compounds.push_back({cells[0], *parsed, chemistry::HillNotation(*parsed), chemistry::MonoisotopicMass(*parsed)});
  }
  return compounds;
}

Envelope EnvelopeSimulation::Of(const chemistry::Formula& ion) {
  std::vector<chemistry::AtomCount> atoms;
  for (const auto& count : ion.Counts()) atoms.push_back({chemistry::FindElement(count.symbol), count.count});
  const std::vector<chemistry::PatternPeak> pattern = chemistry::IsotopePattern(atoms, 1);
  double strongest = 0;
  for (const chemistry::PatternPeak& peak : pattern) strongest = std::max(strongest, peak.intensity);
  Envelope envelope;
  for (const chemistry::PatternPeak& peak : pattern) {
    if (envelope.size() == 5 || peak.intensity < 0.005 * strongest) break;
    envelope.push_back({peak.mz * (1 + mzError_(random)), peak.intensity * std::max(0.0, 1 + intensityError_(random))});
  }
  return envelope;
}

}  // namespace velmora::formula
