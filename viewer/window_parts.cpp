/*
 * Builds the table and status bar widgets that windows share, moves a window's layout to and from
 * a settings store, and turns a drop into file paths. The widgets are created with a Qt parent
 * that deletes them, so callers must not free the pointers they get. Saving and restoring meet
 * only in the key, so both need the same one.
 */
#include "window_parts.h"

#include "file_name.h"
#include "message_box.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QUrl>

namespace velmora::viewer {

QTableView* MakeResultTable(QWidget* parent, const char* name, QAbstractItemModel* model,
                            QAbstractItemView::SelectionMode selection) {
  auto* table = new QTableView(parent);
  table->setObjectName(QString::fromLatin1(name));
  // The view does not own the model. It is set before sorting is enabled, since that call sorts at
  // once by the header's current column.
  table->setModel(model);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(selection);
  table->setSortingEnabled(true);
  table->setAlternatingRowColors(true);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setTabKeyNavigation(false);
  table->setWordWrap(false);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  return table;
}

WorkStatusBar AddWorkStatusBar(QMainWindow& window, const QString& cancelTip) {
  WorkStatusBar bar;
  bar.status = new QLabel(&window);
  bar.status->setObjectName(QStringLiteral("lblStatus"));
  bar.status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  bar.progress = new QProgressBar(&window);
  bar.progress->setObjectName(QStringLiteral("progressWork"));
  bar.progress->setMaximumWidth(200);
  bar.progress->setTextVisible(false);
  bar.progress->hide();
  bar.cancel = new QPushButton(QStringLiteral("Cancel"), &window);
  bar.cancel->setObjectName(QStringLiteral("cmdCancel"));
  bar.cancel->setToolTip(cancelTip);
  bar.cancel->hide();
  // The stretch of 1 gives the text the spare width; the permanent widgets stay at the right end.
  window.statusBar()->addWidget(bar.status, 1);
  window.statusBar()->addPermanentWidget(bar.progress);
  window.statusBar()->addPermanentWidget(bar.cancel);
  return bar;
}

void RestoreWindowPlace(QMainWindow& window, QSettings& store, const QString& key, QSplitter& splitter, QSize size) {
  const QByteArray geometry = store.value(key + QStringLiteral("/geometry")).toByteArray();
  // Bytes that Qt cannot restore are treated like a window never saved: both get the given size.
  if (geometry.isEmpty() || !window.restoreGeometry(geometry)) window.resize(size);
  const QByteArray split = store.value(key + QStringLiteral("/splitter")).toByteArray();
  if (!split.isEmpty()) splitter.restoreState(split);
}

void SaveWindowPlace(const QMainWindow& window, QSettings& store, const QString& key, const QSplitter* splitter) {
  store.setValue(key + QStringLiteral("/geometry"), window.saveGeometry());
  // Without a splitter, a state saved earlier under this key stays as it was.
  if (splitter) store.setValue(key + QStringLiteral("/splitter"), splitter->saveState());
}

void AcceptDragOfFiles(QDragEnterEvent* event) {
  // Qt delivers no drop unless the drag was accepted here; addresses that are not local are sorted
  // out only at the drop.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

QStringList TakeDroppedFiles(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    // Web addresses are passed over silently, whereas a local file whose path fails gets a message
    // and the rest still go through.
    if (!url.isLocalFile()) continue;
    // By the URL's bytes: a name that is not text is that very file.
    if (const Expected<QString> path = InputPath(url))
      paths << *path;
    else
      ShowMessage(nullptr, path.message());
  }
  if (!paths.isEmpty()) event->acceptProposedAction();
  return paths;
}

}  // namespace velmora::viewer
