// Developer tool, not shipped: renders every window of the program to PNG
// files, offscreen, so the windows can be looked at without a display.
//   velmora_render_windows <output folder>

#include "app_font.h"
#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "program_folder.h"
#include "program_windows.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

namespace {

bool Save(QWidget& window, const QString& folder, const QString& name) {
  window.show();
  QApplication::processEvents();
  const QString path = QDir(folder).filePath(name);
  const bool saved = window.grab().save(path);
  std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  velmora::ApplyProgramFont(app);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(folder);

  bool ok = true;
  velmora::Form2 form2;
  velmora::AddProgramWindowButtons(form2);
  auto* tabs = form2.findChild<QTabWidget*>(QStringLiteral("SSTab1"));
  const char* tabFiles[] = {"form2-positive.png", "form2-negative.png", "form2-about.png"};
  for (int i = 0; i < 3 && tabs; ++i) {
    tabs->setCurrentIndex(i);
    ok = Save(form2, folder, QString::fromLatin1(tabFiles[i])) && ok;
  }
  form2.close();

  velmora::Form1 form1;
  ok = Save(form1, folder, QStringLiteral("form1.png")) && ok;
  // The same window after a Go over the sample positive table beside the
  // tool, in a folder of its own so that no 1.txt of the user's is touched.
  QTemporaryDir scratch;
  QFile::copy(velmora::ProgramFile(QStringLiteral("positive.txt")), scratch.filePath(QStringLiteral("positive.txt")));
  velmora::SetProgramFolderForTesting(QDir::toNativeSeparators(scratch.path()));
  auto* parent = form1.findChild<QComboBox*>(QStringLiteral("cbParentMS"));
  auto* observed = form1.findChild<QLineEdit*>(QStringLiteral("txtAdductIon"));
  auto* go = form1.findChild<QPushButton*>(QStringLiteral("cmdRefresh"));
  if (parent && observed && go) {
    parent->setEditText(QStringLiteral("301"));
    observed->setText(QStringLiteral("323 301 339 342 364"));
    go->click();
    QElapsedTimer waited;
    waited.start();
    while (!go->isEnabled() && waited.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    ok = Save(form1, folder, QStringLiteral("form1-results.png")) && ok;
  }
  velmora::SetProgramFolderForTesting(QString());
  form1.close();

  velmora::Form3 form3;
  ok = Save(form3, folder, QStringLiteral("form3.png")) && ok;
  form3.close();
  return ok && tabs ? 0 : 1;
}
