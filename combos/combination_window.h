#pragma once

// The combination window: counts the k-combinations of n and lists every
// k-combination of the first n pool numbers into 1.txt in the program folder.

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class CombinationWindow : public QWidget {
  Q_OBJECT

 public:
  explicit CombinationWindow(QWidget* parent = nullptr);

  // Idle while the button reads "处理", running while it reads "停止".
  bool IsRunning() const { return running_; }
  bool StopRequested() const { return stopRequested_; }
  const QString& ResultFilePath() const { return resultFilePath_; }

 protected:
  // Unload: asks a running listing to stop; the window always closes.
  void closeEvent(QCloseEvent* event) override;

 private:
  void Command1Click();
  void Run();

  QLabel* Label5;
  QLabel* Label1;
  QLabel* Label3;
  QLineEdit* Text1;
  QLabel* Label6;
  QLabel* Label2;
  QLabel* Label4;
  QLineEdit* Text2;
  QPushButton* Command1;

  std::array<std::int16_t, 10> numberPool_{};
  bool stopRequested_ = false;
  std::int32_t linesWritten_ = 0;
  QString resultFilePath_;
  bool running_ = false;
  // Closed during a run: the window is deleted only once the listing, which
  // still runs on its fields, has unwound.
  bool deleteAfterRun_ = false;
};

}  // namespace velmora
