#include "tab_page_placement.h"

#include "twips.h"

#include <QEvent>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace velmora {

TabPagePlacement::TabPagePlacement(QTabWidget* tabs) : QObject(tabs), tabs_(tabs) {}

void TabPagePlacement::Place(QWidget* widget, int left, int top, int width, int height) {
  entries_.push_back({widget, QRect(left, top, width, height), 0});
  Watch(widget);
  Apply(entries_.back());
}

void TabPagePlacement::PlaceLine(QWidget* widget, int left, int right, int top, int lineWidth) {
  entries_.push_back({widget, QRect(left, top, right - left, 0), lineWidth});
  Watch(widget);
  Apply(entries_.back());
}

void TabPagePlacement::Watch(QWidget* widget) {
  // The page and the stack that holds it both move when the tab control lays
  // out its pages.
  for (QWidget* ancestor = widget->parentWidget(); ancestor && ancestor != tabs_; ancestor = ancestor->parentWidget()) {
    if (std::find(watched_.begin(), watched_.end(), ancestor) == watched_.end()) {
      ancestor->installEventFilter(this);
      watched_.push_back(ancestor);
    }
  }
}

bool TabPagePlacement::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
      ApplyAll();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void TabPagePlacement::Apply(const Entry& entry) const {
  QWidget* widget = entry.widget;
  if (!widget || !widget->parentWidget()) return;
  const QPoint offset = widget->parentWidget()->mapTo(tabs_, QPoint(0, 0));
  const int left = TwipsToPixels(widget, entry.twips.left()) - offset.x();
  const int top = TwipsToPixels(widget, entry.twips.top()) - offset.y();
  const int width = TwipsToPixels(widget, entry.twips.width());
  if (entry.lineWidth > 0) {
    widget->setGeometry(left, top - entry.lineWidth / 2, width, entry.lineWidth);
  } else {
    widget->setGeometry(left, top, width, TwipsToPixels(widget, entry.twips.height()));
  }
}

void TabPagePlacement::ApplyAll() const {
  for (const Entry& entry : entries_) Apply(entry);
}

}  // namespace velmora
