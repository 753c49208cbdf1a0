#pragma once

class LoginWindow;
class MainWindow;
class QCoreApplication;

// Makes matchdesk Chinese whatever the system's locale, under its name 禾岫鸿雁佳期名录簿册, which boxes
// without a title of their own show. The program's start-up runs it once the application object exists.
void setUpMatchdeskProgram(QCoreApplication& application);

// Connects the main window's menu items, toolbar buttons and list events to the windows and operations
// they open. Commands whose windows the program does not have yet stay disabled.
void wireMainWindowCommands(MainWindow* mainWindow);

// The program's login window: a successful login opens the main window, its commands wired as above.
LoginWindow* newLoginWindow();

// Gives the lower subsystems what they open above themselves: the command wiring above, and the refill of
// the category lists of a loaded entry or card window. The program's start-up (and every test program)
// runs it once before any window opens.
void installProgramWiring();
