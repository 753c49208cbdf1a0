#pragma once

#include <QString>
#include <QStringList>

// The program-wide state of matchdesk, from the start-up to the end of the program.
struct ProgramState
{
    QString currentOperatorName;
    QStringList displayFieldNames; // 29 items
    QStringList treeCategoryNames; // 8 items, 1 to 7 used
    QString presetCategoryName;
    QString treeSelectionMode; // "不执行" while the tree is rebuilt, else "执行" (empty counts as "执行")
    int listShowsQueryResult = 0;
    int highlightedTreeItem = 0;
    QString currentCardNumber;
    QString cardOutputMode; // "预览" or "打印"
    int printFieldsChosen = 0;
    QStringList chosenPrintFieldNames;
    QStringList lunarYearTable; // 180 items
    QStringList sexagenaryCycle; // 60 items
    QStringList heavenlyStems; // 10 items
    QStringList earthlyBranches; // 12 items

    // Creates the arrays at their sizes and empties everything else (the start-up's first step).
    void createArrays();
    // Releases everything (registered to run when the program ends).
    void release();
};

ProgramState& programState();
