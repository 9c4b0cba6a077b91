#include "desktop_seams.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

namespace velmora {
namespace {

std::function<QString()>& ClipboardSource() {
  static std::function<QString()> source;
  return source;
}

std::function<void(const QString&)>& ClipboardSink() {
  static std::function<void(const QString&)> sink;
  return sink;
}

std::function<bool(const QString&)>& EditorLauncher() {
  static std::function<bool(const QString&)> launcher;
  return launcher;
}

std::function<bool(const QString&)>& BrowserLauncher() {
  static std::function<bool(const QString&)> launcher;
  return launcher;
}

bool StartDesktopEditor(const QString& path) {
#ifdef Q_OS_WIN
  // One argument, no shell: a folder with blanks still names one file.
  return QProcess::startDetached(QStringLiteral("notepad"), {path});
#else
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

}  // namespace

QString ClipboardText() {
  if (ClipboardSource()) return ClipboardSource()();
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
}

void SetClipboardTextSourceForTesting(std::function<QString()> source) { ClipboardSource() = std::move(source); }

void SetClipboardText(const QString& text) {
  if (ClipboardSink()) {
    ClipboardSink()(text);
    return;
  }
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text, QClipboard::Clipboard);
}

void SetClipboardTextSinkForTesting(std::function<void(const QString&)> sink) { ClipboardSink() = std::move(sink); }

bool OpenInEditor(const QString& path) {
  if (EditorLauncher()) return EditorLauncher()(path);
  return StartDesktopEditor(path);
}

void SetEditorLauncherForTesting(std::function<bool(const QString&)> launcher) {
  EditorLauncher() = std::move(launcher);
}

bool OpenInBrowser(const QString& address) {
  if (BrowserLauncher()) return BrowserLauncher()(address);
  return QDesktopServices::openUrl(QUrl(address));
}

void SetBrowserLauncherForTesting(std::function<bool(const QString&)> launcher) {
  BrowserLauncher() = std::move(launcher);
}

}  // namespace velmora
