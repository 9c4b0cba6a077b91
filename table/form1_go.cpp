// Stand-in until the search behind Go is written here.
#include "form1.h"

#include <QCloseEvent>

namespace velmora {

void Form1::RunGo() {}

void Form1::closeEvent(QCloseEvent* event) { event->accept(); }

}  // namespace velmora
