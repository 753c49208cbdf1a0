#pragma once

#include <QList>
#include <QString>
#include <QStyle>

#include <initializer_list>

class QAction;
class QToolBar;
class QWidget;

namespace ui {

// One entry of a window's toolbar: a command caption with a standard icon, or, without a caption, a separator.
struct ToolbarEntry
{
    QString caption;
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
};

// The toolbar "工具条1" of `window`, captions under their icons, holding `entries` in order; `actions` gets
// one action per entry (separators included), so that entries are reached by their place.
QToolBar* makeWindowToolbar(QWidget* window, std::initializer_list<ToolbarEntry> entries, QList<QAction*>& actions);

} // namespace ui
