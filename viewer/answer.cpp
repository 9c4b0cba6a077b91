/*
 * Turns spectra and peak annotations into short display texts, and builds base names for exported
 * files.
 */
#include "answer.h"

#include "explanation_report.h"
#include "file_name.h"

#include <QFileInfo>

namespace velmora::viewer {

QString SpectrumName(const spectra::Spectrum& spectrum, const QString& file) {
  return explain::SpectrumLabel(file, spectrum);
}

QString AnnotationLabel(const PeakAnnotation& annotation) {
  // An isotope peak shows only its offset, such as +1, even if a fragment is set.
  if (annotation.isotope > 0) return QStringLiteral("+%1").arg(annotation.isotope);
  if (annotation.fragment.isEmpty()) return annotation.ion;
  if (annotation.loss.isEmpty()) return annotation.fragment;
  // "2H2O+CO" lost: each loss written as taken away.
  QString losses = annotation.loss;
  losses.replace(u'+', u'-');
  return u'-' + losses;
}

QString ExportBaseName(const QString& file, const spectra::Spectrum& spectrum) {
  QString name = QFileInfo(ShownFileName(file)).fileName();
  // Taken off first, so that run.mzML.gz loses both suffixes and becomes run.
  if (name.endsWith(QStringLiteral(".gz"), Qt::CaseInsensitive)) name.chop(3);
  // A dot in first place is kept, or the name would become empty.
  if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0) name.truncate(dot);
  const QString which = spectrum.title.isEmpty() ? QString::number(spectrum.index) : spectrum.title;
  QString base = name.isEmpty() ? which : name + u'_' + which;
  for (QChar& c : base) {
    if (!c.isLetterOrNumber() && c != u'-' && c != u'_' && c != u'.' && c != u'=') c = u'_';
  }
  return base.left(80);
}

}  // namespace velmora::viewer
