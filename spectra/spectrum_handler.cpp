/*
 * Builds the wording that messages use for a spectrum's format and for its place in a file; both
 * functions depend on their arguments alone.
 */
#include "spectrum_handler.h"

#include "file_name.h"

namespace velmora::spectra {

QString FormatName(SpectrumFormat format) {
  switch (format) {
    case SpectrumFormat::kMgf: return QStringLiteral("MGF");
    case SpectrumFormat::kMsp: return QStringLiteral("MSP");
    case SpectrumFormat::kMassBank: return QStringLiteral("MassBank record");
    case SpectrumFormat::kPeakList: return QStringLiteral("peak list");
    case SpectrumFormat::kMzMl: return QStringLiteral("mzML");
    case SpectrumFormat::kMzXml: return QStringLiteral("mzXML");
    case SpectrumFormat::kClipboardText: return QStringLiteral("clipboard text");
    // Leaves the switch for the fallback below, which also answers a value outside the
    // enumerators.
    case SpectrumFormat::kUnknown: break;
  }
  return QStringLiteral("unknown");
}

QString SpectrumPlace(const QString& file, int index, const QString& title) {
  QString place = QStringLiteral("%1, spectrum %2").arg(ShownFileName(file)).arg(index);
  // An untitled spectrum gets no empty parentheses: the text then ends at "spectrum 3".
  if (!title.isEmpty()) place += QStringLiteral(" (\"%1\")").arg(title);
  return place;
}

}  // namespace velmora::spectra
