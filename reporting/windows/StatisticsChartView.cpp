/*
 * Implements the parts the statistics charts share. The constructor turns off the chart's own
 * background, its legend and the scroll bars. Each setter stores its value, calls the subclass's
 * layOut (and applyLook for the 3-D switch), then asks the viewport to repaint. resizeEvent runs
 * layOut again at every size. drawForeground paints the title and note over what the chart drew.
 * Subclasses use titleRect and noteHeight to find the room they must keep clear, and placePlot to
 * fix their plot area at once.
 */
#include "reporting/windows/StatisticsChartView.h"

#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QPainter>
#include <QResizeEvent>

namespace {

// The title's top edge and the gap kept at each side, in viewport pixels; the title rectangle and
// the note area both use sideMargin.
constexpr double titleTop = 6;
constexpr double sideMargin = 8;

} // namespace

StatisticsChartView::StatisticsChartView(QWidget* parent)
    : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    // The chart's own background would cover what the 3-D look draws behind the series.
    chart()->setBackgroundVisible(false);
    chart()->legend()->hide();
    setBackgroundBrush(Qt::white);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void StatisticsChartView::setChartTitle(const QString& title)
{
    m_title = title;
    // A new title or note changes the room left for the plot, so the subclass lays out again
    // before the repaint.
    layOut();
    viewport()->update();
}

void StatisticsChartView::setNote(const QString& note)
{
    m_note = note;
    layOut();
    viewport()->update();
}

void StatisticsChartView::setChartThreeD(bool on)
{
    m_threeD = on;
    // The subclass restyles itself for the new look and then lays out again for it.
    applyLook();
    layOut();
    viewport()->update();
}

void StatisticsChartView::placePlot(const QRectF& plot)
{
    chart()->setPlotArea(plot);
    // A chart may have no layout; then only the plot area is set.
    if (QGraphicsLayout* layout = chart()->layout()) {
        layout->invalidate();
        layout->activate();
    }
}

QFont StatisticsChartView::textFont() const
{
    return chart()->font();
}

QFont StatisticsChartView::titleFont() const
{
    QFont font = textFont();
    // Example: a 9-point chart font gives an 11.7-point bold title.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    return font;
}

QRectF StatisticsChartView::titleRect() const
{
    const QFontMetricsF metrics(titleFont());
    // The width is never negative: a viewport 10 pixels wide gives 10 − 16 = −6, which is clamped
    // to 0.
    return QRectF(sideMargin, titleTop, std::max(0.0, viewport()->width() - 2 * sideMargin), metrics.height());
}

double StatisticsChartView::noteHeight() const
{
    // The 4 extra pixels match the gap drawForeground leaves under the note, whose area ends 4
    // pixels above the scene's foot.
    return m_note.isEmpty() ? 0.0 : QFontMetricsF(textFont()).height() + 4;
}

QImage StatisticsChartView::picture()
{
    // grab renders the whole view as it shows; the conversion gives an RGB32 picture with no alpha
    // channel.
    return grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void StatisticsChartView::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    layOut();
}

void StatisticsChartView::drawForeground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawForeground(painter, rect);
    painter->save();
    // The title in one line, shortened with "…" only where the chart is narrower than the title.
    const QRectF title = titleRect();
    painter->setFont(titleFont());
    painter->setPen(QColor(0x20, 0x20, 0x20));
    painter->drawText(title, Qt::AlignHCenter | Qt::AlignVCenter,
        QFontMetricsF(titleFont()).elidedText(m_title, Qt::ElideRight, title.width()));
    if (!m_note.isEmpty()) {
        painter->setFont(textFont());
        painter->setPen(QColor(0x60, 0x60, 0x60));
        // The note sits at the bottom left of the scene, 8 pixels in from each side and 4 above
        // the foot.
        const QRectF area = sceneRect().adjusted(sideMargin, 0, -sideMargin, -4);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignBottom, m_note);
    }
    painter->restore();
}
