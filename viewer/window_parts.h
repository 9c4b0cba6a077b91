#pragma once

// The parts the spectrum and run windows build alike: their result tables,
// the status line of work on workers, the window's place kept between
// sessions and the files of a drop.

#include <QAbstractItemView>
#include <QSize>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QSettings;
class QSplitter;
class QTableView;

namespace velmora::viewer {

// A table of results: whole rows picked, sortable, read-only, Tab leaving
// it, no row numbers, the last column stretched.
QTableView* MakeResultTable(QWidget* parent, const char* name, QAbstractItemModel* model,
                            QAbstractItemView::SelectionMode selection);

// The status line of a window whose work runs on workers: the text
// (lblStatus), the progress bar (progressWork) and the button that stops
// the work (cmdCancel), both hidden until work starts.
struct WorkStatusBar {
  QLabel* status = nullptr;
  QProgressBar* progress = nullptr;
  QPushButton* cancel = nullptr;
};
WorkStatusBar AddWorkStatusBar(QMainWindow& window, const QString& cancelTip);

// The window's size and place and its splitter's, kept in the store under
// key/geometry and key/splitter; a window never placed gets `size`.
void RestoreWindowPlace(QMainWindow& window, QSettings& store, const QString& key, QSplitter& splitter, QSize size);
void SaveWindowPlace(const QMainWindow& window, QSettings& store, const QString& key, const QSplitter* splitter);

// A drag that carries addresses is welcome; a drop gives its local files,
// and is taken when it holds any.
void AcceptDragOfFiles(QDragEnterEvent* event);
QStringList TakeDroppedFiles(QDropEvent* event);

}  // namespace velmora::viewer
