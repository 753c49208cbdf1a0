#pragma once

#include <QString>
#include <QStringList>

namespace ui {

// Opens a file with its associated program, a folder in the file browser, or a page address
// (http, https, mailto or file) in the browser. False when the desktop could not open it.
bool openWithDesktop(const QString& target);
// Starts a program by its path with the arguments as given (no shell), without waiting for it.
// An empty working directory means the current one. False when it could not be started.
bool startProgram(const QString& program, const QStringList& arguments = {}, const QString& workingDirectory = {});

} // namespace ui
