#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace ui {

// Opens a file with its associated program, a folder in the file browser, or a page address
// (http, https, mailto or file) in the browser. False when the desktop could not open it.
bool openWithDesktop(const QString& target);
// Starts a program by its path with the arguments as given (no shell), without waiting for it.
// An empty working directory means the current one. False when it could not be started.
bool startProgram(const QString& program, const QStringList& arguments = {}, const QString& workingDirectory = {});

// Starts a launcher, a program that opens another one and ends (xdg-open, the calculator launcher), without
// waiting for it. `failed` is called once, later, with the launcher's own words on its error output, when
// it cannot be started or ends with an error code; nothing is called when it opened what it was asked.
void startLauncher(const QString& program, const QStringList& arguments, const QString& workingDirectory,
    std::function<void(const QString& reason)> failed);
// Opens a file with its associated program as openWithDesktop does; `failed` is called, with a reason, when
// no program could open it: the desktop's opener is missing or says it has nothing for the file.
void openFileWithDesktop(const QString& path, std::function<void(const QString& reason)> failed);

} // namespace ui
