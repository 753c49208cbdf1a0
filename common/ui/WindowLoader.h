#pragma once

#include <QString>

class QDialog;
class QWidget;

// Loading the windows of the programs. A window's objectName is its type's name ("LoginWindow"). Both
// loaders widen a window that is too narrow for its title to show whole.
namespace ui {

// Shows `dialog` modally and returns its result when it is closed.
int loadDialog(QDialog& dialog);
// Shows `window` as an independent (modeless) window, owned by `owner` when one is given (it then
// closes with its owner). The window is destroyed when it is closed.
void loadIndependent(QWidget* window, QWidget* owner = nullptr);
// Shows `panel` as a framed part of `owner`'s window (a child widget, not a window of its own), so that it
// can be neither moved nor lost behind its owner. It is destroyed when it is closed.
void loadPanel(QWidget* panel, QWidget* owner);
// The shown window or panel of that objectName, or null.
QWidget* findLoadedWindow(const QString& objectName);
bool isWindowLoaded(const QString& objectName);

} // namespace ui
