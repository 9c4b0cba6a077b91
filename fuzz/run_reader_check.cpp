#include "spectrum_file_checks.h"

namespace velmora::fuzz {
namespace {

// The reading of a file's bytes as a whole: the format is told from the
// content, and a run is kept in a temporary file for the field library.
Expected<spectra::ReadSummary> ReadAnyFile(QIODevice& device, const QString& name, spectra::SpectrumHandler& handler) {
  return spectra::ReadSpectra(device, name, handler);
}

}  // namespace

Fault CheckRunReader(const std::uint8_t* data, std::size_t size) {
  return CheckSpectrumFileReader(&ReadAnyFile, data, size);
}

}  // namespace velmora::fuzz
