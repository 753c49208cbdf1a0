#pragma once

// The paging of the member list above 500 records: the scroll bar's range and the record a page starts
// with. One scroll position stands for one record up to 32000 records; above, the range is held at
// 1..10000 and a position stands for a proportional record number, while steps of 1 and 10 still move
// by that many records.
class ListPaging
{
public:
    static constexpr int pagedAbove = 500;

    // Whether a list of `recordCount` records pages.
    static bool isPaged(int recordCount) { return recordCount > pagedAbove; }
    // The scroll bar's maximum for `recordCount` records.
    static int scrollMaximum(int recordCount);

    // The first record (1-based) of the page for the scroll bar at `position`, moving on from the
    // previous page; remembers the position for the next call.
    int pageFirstRecord(int recordCount, int position);

    double firstRecord() const { return m_firstRecord; }
    double lastScrollPosition() const { return m_lastScrollPosition; }

private:
    double m_firstRecord = 0;
    double m_lastScrollPosition = 0;
};
