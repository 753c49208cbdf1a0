/*
 * Lets the user drag a vertical bar sideways and tells its owner about the drag. A left press
 * remembers the global mouse x and the bar's x, each move shifts the bar by the mouse's travel,
 * and the release puts the bar back and calls `dragged` with the old and new x, but only when it
 * is set and the bar moved.
 */
#include "common/ui/SplitterBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

SplitterBar::SplitterBar(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::SplitHCursor);
}

void SplitterBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_pressX = int(event->globalPosition().x());
    m_startLeft = x();
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(m_startLeft + int(event->globalPosition().x()) - m_pressX, y());
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    const int after = m_startLeft + int(event->globalPosition().x()) - m_pressX;
    // The bar goes back to where it started; the owner's new layout places it, not the drag.
    move(m_startLeft, y());
    if (dragged && after != m_startLeft)
        dragged(m_startLeft, after);
}

void SplitterBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    style()->drawControl(QStyle::CE_Splitter, &option, &painter, this);
}
