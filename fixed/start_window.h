#pragma once

// The start window: a three-tab control whose "Positive Mode" and "Negative
// Mode" tabs each hold an ion box, an adduct-ion box, eight limit boxes, a
// grid of six result rows and a Calculate button; the "About" tab holds the
// credit, the date and the buttons that open the program's other windows.
//
// The window keeps no values of its own: everything lives in the texts of
// its controls, which carry the names of the window definition as their
// objectNames ("Text9_6" for member 6 of the control array Text9).

#include "fixed_search.h"

#include <QKeySequence>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace velmora {

class TabPagePlacement;

class StartWindow : public QWidget {
  Q_OBJECT

 public:
  explicit StartWindow(QWidget* parent = nullptr);
  ~StartWindow() override;

  // Adds a button to the "About" tab, below the ones added before; its click
  // and its shortcut (anywhere in this window) call open.
  void AddWindowButton(const QString& objectName, const QString& caption, const QKeySequence& shortcut,
                       std::function<void()> open);

 private:
  // Members of the control arrays Text9 to Text16: 0 to 5 the negative result
  // rows, 6 the negative limit row, 7 the positive limit row, 8 to 13 the
  // positive result rows.
  static constexpr int kArrayMembers = 14;

  // Controls that take the focus, with their place in the definition's order.
  using FocusOrder = std::vector<std::pair<int, QWidget*>>;

  void BuildModeTab(QWidget* page, FixedAdductMode mode, FocusOrder& focus);
  void BuildAboutTab(QWidget* page);
  void SetTabOrder(FocusOrder focus);

  // One handler per control array; the index tells the member apart.
  void OnText7Change(int index);
  void OnText8Change(int index);
  void OnCommand2Click();
  void OnCommand3Click();

  void CheckLastCharacterIsDigit(const std::array<QLineEdit*, 2>& members);
  void Calculate(FixedAdductMode mode);

  QLineEdit* Column(int column, int index) const;

  TabPagePlacement* placement_ = nullptr;
  // The controls by their names in the window definition (Text7 and Text8
  // are arrays of two, by mode), as in the other windows.
  QTabWidget* SSTab1 = nullptr;
  QWidget* aboutPage_ = nullptr;
  std::array<QLineEdit*, 2> Text7{};
  std::array<QLineEdit*, 2> Text8{};
  // columns_[c][i]: member i of the array of column c + 1 (Text9 to Text16).
  std::array<std::array<QLineEdit*, kArrayMembers>, kFixedAdductColumns> columns_{};
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;
  QWidget* lastInTabOrder_ = nullptr;
  int windowButtons_ = 0;
};

}  // namespace velmora
