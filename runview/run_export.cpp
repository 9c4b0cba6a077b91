/*
 * Turns a title into a file name: at most 80 characters are kept, others than letters, digits,
 * "-", "_" and "." become "_", and leading points are dropped, so ".." gives the fallback.
 */
#include "run_export.h"

namespace velmora::runview {

QString FileNameOf(const QString& title, const QString& fallback) {
  QString base = title.left(80);
  for (QChar& c : base)
    if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_') && c != QLatin1Char('.')) c = QLatin1Char('_');
  while (base.startsWith(QLatin1Char('.'))) base.remove(0, 1);
  return base.isEmpty() ? fallback : base;
}

}  // namespace velmora::runview
