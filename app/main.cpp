#include "app_font.h"
#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "window_opener.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  velmora::ApplyProgramFont(app);

  velmora::Form2 start;
  // One table-driven window at a time; a second press brings it to the front.
  static QPointer<velmora::Form1> form1;
  start.AddWindowButton(QStringLiteral("cmdOpenForm1"), QStringLiteral("Table-driven search"),
                        QKeySequence(Qt::CTRL | Qt::Key_1), [] { velmora::ShowSingleWindow(form1); });
  // One combination window at a time, likewise.
  static QPointer<velmora::Form3> form3;
  start.AddWindowButton(QStringLiteral("cmdOpenForm3"), QStringLiteral("Combinations"),
                        QKeySequence(Qt::CTRL | Qt::Key_2), [] { velmora::ShowSingleWindow(form3); });
  // Further windows register their buttons on the "About" tab here.
  start.show();
  return QApplication::exec();
}
