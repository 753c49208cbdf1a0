#pragma once

// The programs and files the main window starts. The report editor reports nothing when it does not
// start; the calculator and the help document say so in a message when nothing could be started or
// opened for them.
namespace launchers {

// The report editor 版式台, from the folder of the running program, with the data directory as its
// working directory.
void startReportEditor();
// The desktop's calculator, through the launcher 计算器 of the data directory.
void openCalculator();
// The help document 帮助.html of the data directory, in the desktop's browser.
void openHelpFile();

} // namespace launchers
