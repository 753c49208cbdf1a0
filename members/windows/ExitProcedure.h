#pragma once

#include <QStringList>

#include <functional>

class QWidget;

// The only way the program ends once an operator has logged in (退出系统, the toolbar's 退出 and closing the
// main window): deletes the working table files, asks "真的要退出吗？" when kqzt.ini says so, closes every
// window but `mainWindow` through its own close (each asks about what it would lose), offers the backup to
// drive c when kqzt.ini says so (by `backup`, which reports its own outcome; without one nothing is
// offered), then ends the program with exit code 0. Answers false when the operator
// refused the question or a window refused to close; the program then goes on. True when the end of the
// program has been asked for.
// The backup the exit offers, to the drive of the given letter.
using ExitBackup = std::function<void(const QString& driveLetter)>;
bool runExitProcedure(const QWidget* mainWindow, const ExitBackup& backup);

// The fourteen working table files the exit deletes, in the order it deletes them. 查询库 is not among them:
// it keeps the list's members between runs.
const QStringList& exitTemporaryFiles();
