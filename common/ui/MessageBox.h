#pragma once

#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

// The one message box of the programs. `flags` are the standard message-box flags: the buttons in the
// low four bits (0 OK, 1 OK and Cancel, 3 Yes, No and Cancel, 4 Yes and No) plus the kind (16 error,
// 32 question, 48 warning, 64 information). An empty title gives a box without a title of its own, which
// shows the program's name (ui::programName()).
namespace ui {

namespace messageflags {
inline constexpr int Ok = 0;
inline constexpr int OkCancel = 1;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int Error = 16;
inline constexpr int Question = 32;
inline constexpr int Warning = 48;
inline constexpr int Information = 64;
} // namespace messageflags

namespace answers {
inline constexpr int Ok = 0;
inline constexpr int Cancel = 1;
inline constexpr int Yes = 5;
inline constexpr int No = 6;
} // namespace answers

// Shows the box modally over the active window and answers 0 OK, 1 Cancel, 5 Yes or 6 No.
int messageBox(const QString& text, int flags = 0, const QString& title = {});

// The box messageBox() shows, not yet shown; for tests of its look.
std::unique_ptr<QMessageBox> createMessageBox(const QString& text, int flags, const QString& title, QWidget* parent);
// The answer of a button of a box made by createMessageBox().
int messageAnswerOf(int standardButton);
// What a box answers when it is closed without a choice: Cancel where it has one, else No, else OK.
int messageCancelAnswer(int flags);

} // namespace ui
