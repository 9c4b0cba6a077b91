#pragma once

// One spectrum as the field's files describe it, whatever the format. The
// readers fill what the file says and leave the rest unknown.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace velmora::spectra {

enum class Polarity { kUnknown, kPositive, kNegative };

struct Peak {
  double mz = 0;
  double intensity = 0;
  bool operator==(const Peak&) const = default;
};

struct Spectrum {
  QString title;                        // the file's title, or the native id where it has none
  int index = 0;                        // position in its file, counting from 1
  int msLevel = 0;                      // 0 when the file does not say
  std::optional<double> retentionTime;  // seconds
  std::optional<double> precursorMz;
  std::optional<double> precursorIntensity;
  std::optional<int> precursorCharge;   // signed: -2 for 2-
  Polarity polarity = Polarity::kUnknown;
  bool centroided = true;               // false for a profile spectrum
  std::vector<Peak> peaks;              // sorted by m/z
  // The file stored the m/z or the intensities as 32-bit floats (binary
  // arrays of a run): the values are those floats, written back in the
  // shortest text that reads as the same float.
  bool mzSinglePrecision = false;
  bool intensitySinglePrecision = false;
  // Keys the format knows but the model has no field for, as the file wrote them.
  std::vector<std::pair<QString, QString>> metadata;
  // The precursor's ion as the file states it, as written ("[M+H]+",
  // "[(M+CH3COOH)-H]-", "M+NH4"); empty when it states none. The key stays
  // in the metadata too.
  QString precursorIon;
};

}  // namespace velmora::spectra
