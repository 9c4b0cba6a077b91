#pragma once

// Places of the controls on a tab are measured from the corner of the tab
// control, tab strip included, as the window definition gives them; a
// QTabWidget's pages start below its strip. Each control placed here is
// shifted by its page's offset, anew whenever the tab control lays out its
// pages (their offset is only known once the window is shown).

#include <QObject>
#include <QPointer>
#include <QRect>

#include <vector>

class QTabWidget;
class QWidget;

namespace velmora {

class TabPagePlacement : public QObject {
 public:
  explicit TabPagePlacement(QTabWidget* tabs);

  // widget: a child of one of the tab control's pages. Left, top, width and
  // height in twips from the tab control's corner.
  void Place(QWidget* widget, int left, int top, int width, int height);

  // A horizontal line from left to right at top, lineWidth pixels thick.
  void PlaceLine(QWidget* widget, int left, int right, int top, int lineWidth);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QPointer<QWidget> widget;
    QRect twips;
    int lineWidth = 0;  // 0: not a line; the height is twips.height()
  };

  void Watch(QWidget* widget);
  void Apply(const Entry& entry) const;
  void ApplyAll() const;

  QTabWidget* tabs_;
  std::vector<Entry> entries_;
  std::vector<QObject*> watched_;
};

}  // namespace velmora
