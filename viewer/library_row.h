#pragma once

// The row of a settings panel that names the compound library of a window:
// the file's name, a button that chooses one and a button that clears it.
// The spectrum window names the known compounds of each M from it, the run
// window those of each group's M.

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace velmora::viewer {

class LibraryRow : public QWidget {
  Q_OBJECT

 public:
  struct Names {
    const char* label;
    const char* choose;
    const char* clear;
  };
  // startFolder: where the dialog opens when no library is chosen yet.
  LibraryRow(QWidget* parent, Names names, std::function<QString()> startFolder);

  QString path() const { return path_; }
  // Shows a library chosen before; says nothing.
  void SetPath(const QString& path);
  QPushButton* chooseButton() const { return choose_; }
  QPushButton* clearButton() const { return clear_; }

  // The file dialog, and the library chosen in it.
  void Choose();

 signals:
  // The user chose another library or none (an empty path).
  void changed(const QString& path);

 private:
  void Change(const QString& path);

  std::function<QString()> startFolder_;
  QString path_;
  QLabel* label_ = nullptr;
  QPushButton* choose_ = nullptr;
  QPushButton* clear_ = nullptr;
};

}  // namespace velmora::viewer
