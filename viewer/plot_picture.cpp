#include "plot_picture.h"

#include <QBuffer>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>
#include <QWidget>

namespace velmora::viewer {

std::optional<QByteArray> PlotPicture(QWidget& plot, PictureFormat format, const QString& title,
                                      const QString& description) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
  bool drawn = false;
  if (format == PictureFormat::kSvg) {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(plot.size());
    generator.setViewBox(QRect(QPoint(0, 0), plot.size()));
    generator.setTitle(title);
    generator.setDescription(description);
    QPainter painter;
    drawn = painter.begin(&generator);
    if (drawn) {
      plot.render(&painter);
      drawn = painter.end();
    }
  } else {
    drawn = plot.grab().save(&buffer, "PNG");
  }
  buffer.close();
  if (!drawn) return std::nullopt;
  return bytes;
}

}  // namespace velmora::viewer
