#pragma once

class MainWindow;

// Connects the main window's menu items, toolbar buttons and list events to the windows and operations
// they open. Commands whose windows the program does not have yet stay disabled.
void wireMainWindowCommands(MainWindow* mainWindow);
