#pragma once

// A plot drawn for a file: as PNG pixels or as an SVG drawing whose labels
// stay text. The bytes are made in memory, so the file itself is written
// whole by the one file replacement.

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace velmora::viewer {

enum class PictureFormat { kPng, kSvg };

// The widget as it is drawn now; title and description go into an SVG's
// own fields. Nothing when the picture could not be drawn.
std::optional<QByteArray> PlotPicture(QWidget& plot, PictureFormat format, const QString& title,
                                      const QString& description);

}  // namespace velmora::viewer
