#include "answer.h"

#include "explanation_report.h"

namespace velmora::viewer {

QString SpectrumName(const spectra::Spectrum& spectrum, const QString& file) {
  return explain::SpectrumLabel(file, spectrum);
}

}  // namespace velmora::viewer
