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

// The main window with its commands wired as above: what a successful login opens, and what every test
// of the windows opens.
MainWindow* newMainWindow();

// The program's login window: a successful login opens newMainWindow().
LoginWindow* newLoginWindow();
