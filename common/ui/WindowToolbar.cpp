/*
 * Builds a window's toolbar with icons drawn from that window's own style, appending one action
 * per entry to the caller's list in entry order, so commands are later found by position.
 */
#include "common/ui/WindowToolbar.h"

#include <QToolBar>

namespace ui {

QToolBar* makeWindowToolbar(QWidget* window, std::initializer_list<ToolbarEntry> entries, QList<QAction*>& actions)
{
    auto* toolbar = new QToolBar(window);
    toolbar->setObjectName(QStringLiteral("工具条1"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const QStyle* style = window->style();
    for (const ToolbarEntry& entry : entries) {
        actions << (entry.caption.isEmpty() ? toolbar->addSeparator()
                                            : toolbar->addAction(style->standardIcon(entry.icon), entry.caption));
    }
    return toolbar;
}

} // namespace ui
