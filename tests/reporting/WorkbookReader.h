#pragma once

#include "common/export/SpreadsheetReader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// A workbook read back by the program's reader: each worksheet's name and its cells as texts (an empty cell
// reads as an empty text), every row as wide as the widest of its sheet. The fixtures written by LibreOffice
// check the reader on its own.
struct ReadWorkbook
{
    bool ok = false;
    int biffVersion = 0;
    QStringList sheetNames;
    QList<QList<QStringList>> sheets; // sheet, row, column
};

inline ReadWorkbook readWorkbook(const QString& path)
{
    ReadWorkbook book;
    const spreadsheet::ReadResult read = spreadsheet::SpreadsheetReader::readFile(path);
    if (!read) {
        ADD_FAILURE() << "cannot read " << path.toStdString() << ": " << read.error.message.toStdString();
        return book;
    }
    book.biffVersion = read.workbook->biffVersion();
    for (const spreadsheet::Worksheet& sheet : read.workbook->worksheets()) {
        book.sheetNames << sheet.name();
        QList<QStringList> rows;
        for (int r = 0; r < sheet.rowCount(); ++r)
            rows << read.workbook->rowTexts(sheet, r, sheet.columnCount());
        book.sheets << rows;
    }
    book.ok = true;
    return book;
}
