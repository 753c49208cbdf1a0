#pragma once

// What the main window asks of the data write positions window (the bindings of the template's cells
// to member fields) while it is open.
class PositionsPanel
{
public:
    virtual ~PositionsPanel() = default;
    // The shown rows have changes that are not in the binding table.
    virtual bool positionsModified() const = 0;
    // Stores the shown rows under the template's file name; a row that fails validation shows its
    // message and leaves positionsModified() true.
    virtual void savePositions() = 0;
    // Shows the rows of the template in hand (none for an unnamed template).
    virtual void loadWritePositions() = 0;
    // Places the window at the lower right of the main window.
    virtual void dockWritePositionsWindow() = 0;
};
