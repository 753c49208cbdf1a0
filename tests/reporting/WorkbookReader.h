#pragma once

#include <freexl.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// A workbook read back by freexl, an independent reader of .xls files: each sheet's name and its cells as
// texts (an empty cell reads as an empty text).
struct ReadWorkbook
{
    bool ok = false;
    unsigned int biffVersion = 0;
    QStringList sheetNames;
    QList<QList<QStringList>> sheets; // sheet, row, column
};

inline ReadWorkbook readWorkbook(const QString& path)
{
    ReadWorkbook book;
    const void* handle = nullptr;
    if (freexl_open(path.toUtf8().constData(), &handle) != FREEXL_OK) {
        ADD_FAILURE() << "freexl cannot open " << path.toStdString();
        return book;
    }
    unsigned int sheetCount = 0;
    EXPECT_EQ(freexl_get_info(handle, FREEXL_BIFF_VERSION, &book.biffVersion), FREEXL_OK);
    EXPECT_EQ(freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount), FREEXL_OK);
    for (unsigned short s = 0; s < sheetCount; ++s) {
        const char* name = nullptr;
        EXPECT_EQ(freexl_get_worksheet_name(handle, s, &name), FREEXL_OK);
        book.sheetNames << QString::fromUtf8(name);
        EXPECT_EQ(freexl_select_active_worksheet(handle, s), FREEXL_OK);
        unsigned int rows = 0;
        unsigned short columns = 0;
        EXPECT_EQ(freexl_worksheet_dimensions(handle, &rows, &columns), FREEXL_OK);
        QList<QStringList> sheet;
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList row;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                EXPECT_EQ(freexl_get_cell_value(handle, r, c, &cell), FREEXL_OK);
                if (cell.type == FREEXL_CELL_SST_TEXT || cell.type == FREEXL_CELL_TEXT)
                    row << QString::fromUtf8(cell.value.text_value);
                else {
                    EXPECT_EQ(cell.type, FREEXL_CELL_NULL) << "row " << r << " column " << c;
                    row << QString();
                }
            }
            sheet << row;
        }
        book.sheets << sheet;
    }
    freexl_close(handle);
    book.ok = true;
    return book;
}
