#include "app_font.h"
#include "form2.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  velmora::ApplyProgramFont(app);

  velmora::Form2 start;
  // Further windows register their buttons on the "About" tab here.
  start.show();
  return QApplication::exec();
}
