#pragma once

#include <QString>
#include <Qt>

class QCoreApplication;
class QWidget;

namespace ui {

// Called before the application object exists: the date forms Qt takes from the system at start-up (the
// file dialog's dates) become Chinese too, unless LC_ALL forces one locale for everything.
void useChineseSystemFormats();

// Makes a program Chinese whatever the system's locale: the default locale (month and day names of the
// date pickers, the file dialog's columns) becomes Chinese (China), Qt's own translations are installed
// for the standard dialogs, and `programName` becomes the title of message boxes that have none of their
// own. Both programs call it once the application object exists.
void setUpChineseProgram(QCoreApplication& application, const QString& programName);

// The title of a box without a title of its own: the name given to setUpChineseProgram, else the
// application's name.
QString programName();

// Installs Qt's own Chinese translation (qtbase_zh_CN), so that the standard dialogs read 确定, 取消,
// 是 and 否; false when the translation is not installed on this machine.
bool installQtTranslations(QCoreApplication& application);

// The width a window needs for the window manager to show `title` whole in its title bar, beside the
// window's icon and buttons (the title bar's font is a little larger and bold). Without
// Qt::CustomizeWindowHint in `flags` the title bar has all three buttons.
int titleBarWidth(const QString& title, Qt::WindowFlags flags = {});
// Widens a window that is narrower than its title bar needs; a window placed at the screen's right edge
// moves left as it grows.
void fitWidthToTitle(QWidget& window);

// Sets the title of a window of its own; an empty title shows as an empty title bar, where the window
// system would put the program's name in its place.
void setShownWindowTitle(QWidget& window, const QString& title);

// Places `window` (not shown yet) so that its centre lies on the centre of `over`, inside the screen of
// `over`; nothing without `over`.
void centreOn(QWidget& window, const QWidget* over);

// `part` (a progress bar, say) shows inside its window for a while, and the window grows to hold it: once
// it hides again the window goes back to the size it had before it showed, as far as its controls allow.
void shrinkBackWhenHidden(QWidget* part);

// Closes every shown window of the program but `keep` through its own close, as its title bar would: the
// innermost modal dialog first, then the others, so that each asks about what it would lose (a text or a
// portrait not yet saved). False as soon as one refuses to close: it and the windows not reached yet stay
// open, and the one that refused comes to the front. Menus and tool tips are not windows in this sense.
bool closeOtherWindows(const QWidget* keep);

// Ends the program with `exitCode` once the current event handler returns. In test mode only records
// the request, so that a test can go on.
void endProgram(int exitCode = 0);

} // namespace ui
