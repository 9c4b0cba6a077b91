#include "library_row.h"

#include "file_dialog_seam.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace velmora::viewer {

LibraryRow::LibraryRow(QWidget* parent, Names names, std::function<QString()> startFolder)
    : QWidget(parent), startFolder_(std::move(startFolder)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  label_ = new QLabel(this);
  label_->setObjectName(QString::fromLatin1(names.label));
  label_->setWordWrap(true);
  choose_ = new QPushButton(QStringLiteral("Li&brary..."), this);
  choose_->setObjectName(QString::fromLatin1(names.choose));
  choose_->setToolTip(QStringLiteral("Known compounds (TSV or CSV of name and formula or mass, MSP or "
                                     "MassBank records) named beside each M within the tolerance"));
  connect(choose_, &QPushButton::clicked, this, &LibraryRow::Choose);
  clear_ = new QPushButton(QStringLiteral("Clear"), this);
  clear_->setObjectName(QString::fromLatin1(names.clear));
  clear_->setToolTip(QStringLiteral("Name no known compounds"));
  connect(clear_, &QPushButton::clicked, this, [this] { Change(QString()); });
  row->addWidget(label_, 1);
  row->addWidget(choose_);
  row->addWidget(clear_);
  SetPath(QString());
}

void LibraryRow::SetPath(const QString& path) {
  path_ = path;
  label_->setText(path_.isEmpty() ? QStringLiteral("no library") : QFileInfo(path_).fileName());
  label_->setToolTip(path_);
  clear_->setEnabled(!path_.isEmpty());
}

void LibraryRow::Choose() {
  const QString folder = path_.isEmpty() ? startFolder_() : QFileInfo(path_).absolutePath();
  const QStringList paths =
      ChooseFilesToOpen(this, QStringLiteral("Compound library"), folder,
                        QStringLiteral("Compound libraries (*.tsv *.csv *.txt *.msp);;All files (*)"));
  if (!paths.isEmpty()) Change(paths.front());
}

void LibraryRow::Change(const QString& path) {
  if (path == path_) return;
  SetPath(path);
  emit changed(path_);
}

}  // namespace velmora::viewer
