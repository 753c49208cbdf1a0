#pragma once

#include <QString>

// The member list as the windows that walk it see it (the card's first, previous, next and last member,
// the deletion of the chosen member): its rows, the current one, the card number and name of a row, and
// the refill after a member was saved or deleted.
// The main window's list is one; a window is handed it by whoever opens the window.
class MemberListCursor
{
public:
    virtual ~MemberListCursor() = default;

    // The current row (0-based), -1 when none.
    virtual int currentRow() const = 0;
    virtual void setCurrentRow(int row) = 0;
    virtual int rowCount() const = 0;
    // The 卡号 and the 姓名 the list shows on `row`.
    virtual QString cardNumberAt(int row) const = 0;
    virtual QString nameAt(int row) const = 0;
    // Re-runs the list's selection and refills it; no row is current afterwards.
    virtual void refresh() = 0;
};
