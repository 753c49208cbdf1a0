#pragma once

#include <QColor>
#include <QIcon>

namespace ui {

// The pictures of a main toolbar, drawn here as one set: the same size (24 × 24, sharp at twice that
// too), the same outline and palette, whatever icon theme the desktop has.
enum class ToolbarIcon {
    AddRecord,
    EditRecord,
    DeleteRecord,
    Find,
    Sort,
    Statistics,
    Export,
    Backup,
    Card,
    ListColumns,
    Print,
    ReportSheet,
    Calculator,
    AddressBook,
    Diary,
    Calendar,
    PostalCode,
    Camera,
    Exit,
};
inline constexpr int toolbarIconSize = 24;

QIcon toolbarIcon(ToolbarIcon icon);

// Small pictures of list rows and tree items, 16 × 16: a person in one colour, and a tag of one colour.
QIcon personIcon(const QColor& colour);
QIcon tagIcon(const QColor& colour);

} // namespace ui
