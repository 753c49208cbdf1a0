#pragma once

#include <QStringList>

// The only way the program ends once an operator has logged in (退出系统, the toolbar's 退出 and closing the
// main window): deletes the working table files, asks "真的要退出吗？" and offers the backup to drive c when
// kqzt.ini says so, then ends the program with exit code 0. Answers false when the operator refused the
// question; the program then goes on. True when the end of the program has been asked for.
bool runExitProcedure();

// The fourteen working table files the exit deletes, in the order it deletes them. 查询库 is not among them:
// it keeps the list's members between runs.
const QStringList& exitTemporaryFiles();
