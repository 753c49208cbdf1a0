#pragma once

#include <functional>

// What a long export tells the progress bar of the window that runs it. Every part is optional.
struct ExportProgress
{
    std::function<void(int maximum)> start;
    std::function<void(int position)> setPosition;
    std::function<void()> finish;
    // Asked at each step: false when the user cancelled, and the export stops without writing its file.
    std::function<bool()> keepGoing;
    bool cancelled() const { return keepGoing && !keepGoing(); }

    // The spreadsheet export's bar: one step per record, or one per ten records above 30 000, so the
    // bar's maximum is the record count or a tenth of it.
    static int spreadsheetMaximum(int recordCount) { return recordCount > 30000 ? recordCount / 10 : recordCount; }
    // The bar's position after record `recordNumber` (1-based), or -1 when it does not step there.
    static int spreadsheetPositionAfter(int recordCount, int recordNumber)
    {
        if (recordCount <= 30000)
            return recordNumber;
        return recordNumber % 10 == 0 ? recordNumber / 10 : -1;
    }
};
