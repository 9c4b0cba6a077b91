#include "run_export.h"

#include "file_replacement.h"

namespace velmora::runview {

Expected<void> WriteWholeFile(const QString& path, const QByteArray& bytes) {
  FileReplacement file;
  if (auto opened = file.Open(path); !opened) return opened;
  if (!file.Write(bytes.constData(), bytes.size())) return file.state();
  return file.Commit();
}

QString FileNameOf(const QString& title, const QString& fallback) {
  QString base = title.left(80);
  for (QChar& c : base)
    if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_') && c != QLatin1Char('.')) c = QLatin1Char('_');
  while (base.startsWith(QLatin1Char('.'))) base.remove(0, 1);
  return base.isEmpty() ? fallback : base;
}

}  // namespace velmora::runview
