#include "reporting/windows/StatisticsChartView.h"

#include <QChart>
#include <QFont>
#include <QPainter>

StatisticsChartView::StatisticsChartView(QWidget* parent)
    : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    // The chart's own background would cover what the 3-D look draws behind the series.
    chart()->setBackgroundVisible(false);
    setBackgroundBrush(Qt::white);
    QFont titleFont = chart()->titleFont();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    chart()->setTitleFont(titleFont);
}

void StatisticsChartView::setChartTitle(const QString& title)
{
    m_title = title;
    chart()->setTitle(title.toHtmlEscaped());
}

void StatisticsChartView::setNote(const QString& note)
{
    m_note = note;
    viewport()->update();
}

void StatisticsChartView::setChartThreeD(bool on)
{
    m_threeD = on;
    applyLook();
    viewport()->update();
}

QImage StatisticsChartView::picture()
{
    return grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void StatisticsChartView::drawForeground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawForeground(painter, rect);
    if (m_note.isEmpty())
        return;
    painter->save();
    painter->setPen(QColor(0x60, 0x60, 0x60));
    const QRectF area = sceneRect().adjusted(8, 0, -8, -4);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignBottom, m_note);
    painter->restore();
}
