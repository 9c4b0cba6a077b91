#pragma once

// The program's other ways out to the desktop: the clipboard and the text
// editor. Both go through seams so that window tests run headless.

#include <QString>

#include <functional>

namespace velmora {

// The clipboard's plain text; empty when it holds no text.
QString ClipboardText();
void SetClipboardTextSourceForTesting(std::function<QString()> source);  // empty restores

// Puts plain text on the clipboard.
void SetClipboardText(const QString& text);
void SetClipboardTextSinkForTesting(std::function<void(const QString&)> sink);  // empty restores

// Opens the file in the desktop's text editor, without waiting for it: on
// Windows "notepad" with the path, elsewhere the desktop's default
// application for the file. The path is one argument, never seen by a shell.
// Returns false when the editor could not be started.
bool OpenInEditor(const QString& path);
void SetEditorLauncherForTesting(std::function<bool(const QString&)> launcher);  // empty restores

// Opens a web address in the desktop's browser, without waiting for it.
// Returns false when no browser could be started.
bool OpenInBrowser(const QString& address);
void SetBrowserLauncherForTesting(std::function<bool(const QString&)> launcher);  // empty restores

}  // namespace velmora
