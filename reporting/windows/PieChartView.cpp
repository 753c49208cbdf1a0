/*
 * Draws the statistics pie with a legend of its own. setChartItems stores labels, clamped counts
 * and colours, rebuilds the pie series, recolours it in applyLook and places legend and plot in
 * layOut. layOut keeps each legend entry's text and rectangle in m_legend, which drawForeground
 * paints and viewportEvent uses for tooltips, so both rely on layOut having run since the last
 * change. In 3-D, drawBackground paints the disc's edge beneath the chart's slices, using pieRect
 * for the pie's square.
 */
#include "reporting/windows/PieChartView.h"

#include "common/grid/GridTypes.h"

#include <QChart>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Share of the plot's shorter side the pie's diameter takes; gap, swatch and sideMargin are
// pixels.
constexpr double pieSize = 0.9;
constexpr double gap = 4;
constexpr double swatch = 12;
constexpr double sideMargin = 8;
// The legend leaves the pie at least this share of the chart's width; longer entries are shortened.
constexpr double largestLegendShare = 0.6;

} // namespace

PieChartView::PieChartView(QWidget* parent)
    : StatisticsChartView(parent)
    , m_series(new QPieSeries)
{
    m_series->setPieSize(pieSize);
    // The chart takes ownership of the series once it is added; applyLook here only sets the
    // vertical position, as no slices exist yet.
    chart()->addSeries(m_series);
    applyLook();
}

QString PieChartView::entryText(int slice) const
{
    const double total = m_series->sum();
    // The share uses the clamped values the series sums: counts 30 and 10 give 75.0% and 25.0%.
    // With a zero total every entry shows 0.0%.
    const double share = total > 0 ? 100.0 * m_values[slice] / total : 0.0;
    return QStringLiteral("%1  %2人（%3%）").arg(m_labels[slice]).arg(m_values[slice]).arg(share, 0, 'f', 1);
}

void PieChartView::setChartItems(const QStringList& labels, const QVector<int>& colours, const QVector<double>& values)
{
    m_labels = labels;
    m_values.clear();
    m_colours.clear();
    // The labels' count sets the number of slices: a missing value counts 0, a missing colour
    // converts from 0, and a negative value is clamped to 0.
    for (int i = 0; i < labels.size(); ++i) {
        m_values << std::max(0.0, values.value(i));
        m_colours << grid::colourFromBgr(colours.value(i));
    }
    m_series->clear();
    for (int i = 0; i < m_labels.size(); ++i)
        m_series->append(m_labels[i].toHtmlEscaped(), m_values[i]);
    applyLook();
    layOut();
}

QStringList PieChartView::labels() const
{
    return m_labels;
}

QVector<double> PieChartView::values() const
{
    return m_values;
}

QList<PieChartView::LegendEntry> PieChartView::legendEntries() const
{
    return m_legend;
}

void PieChartView::layOut()
{
    const QFontMetricsF metrics(textFont());
    const double line = std::max(metrics.height(), swatch) + 4;
    const double width = viewport()->width();
    const double top = titleRect().bottom() + 2 * gap;
    const double bottom = viewport()->height() - noteHeight() - gap;
    const int count = int(m_labels.size());

    // As many rows as the height holds, as many columns as the entries then need.
    const int rows = std::max(1, int((bottom - top) / line));
    // Entries fill column by column: 20 px lines over 200 px give 10 rows, and 23 entries then
    // need 3 columns, entries 0 to 9 in the first.
    const int columns = count == 0 ? 0 : (count + rows - 1) / rows;
    double widest = 0;
    for (int i = 0; i < count; ++i)
        widest = std::max(widest, metrics.horizontalAdvance(entryText(i)));
    // A column is as wide as the widest entry needs, but all columns together take at most 60% of
    // the width: at 600 px with 3 columns each is at most 120 px.
    const double columnWidth
        = std::min(swatch + gap + widest + 2 * gap, columns ? width * largestLegendShare / columns : 0.0);
    const double legendWidth = columns * columnWidth;
    const int shownRows = std::min(rows, count);
    // With fewer entries than rows, the legend is centred vertically in the free height.
    const double legendTop = top + std::max(0.0, (bottom - top - shownRows * line) / 2);
    // The legend sits against the right edge; with no entries its width is 0 and the plot takes
    // the whole width.
    const double legendLeft = width - sideMargin - legendWidth;

    m_legend.clear();
    for (int i = 0; i < count; ++i) {
        const QRectF rect(legendLeft + (i / rows) * columnWidth, legendTop + (i % rows) * line, columnWidth, line);
        // Elided to the room left after the swatch and three gaps: the swatch+2*gap indent in
        // drawForeground plus one gap on the right.
        m_legend << LegendEntry { metrics.elidedText(entryText(i), Qt::ElideRight, columnWidth - swatch - 3 * gap),
            rect };
    }
    // The plot keeps at least 10 px each way when the legend or the title leaves little room.
    placePlot(QRectF(sideMargin, top, std::max(10.0, legendLeft - 2 * sideMargin), std::max(10.0, bottom - top)));
}

void PieChartView::applyLook()
{
    // A disc seen from above sits a little higher, so that its edge shows below.
    m_series->setVerticalPosition(isThreeD() ? 0.47 : 0.5);
    const QList<QPieSlice*> slices = m_series->slices();
    for (int i = 0; i < slices.size(); ++i) {
        const QColor colour = m_colours.value(i);
        if (isThreeD()) {
            // In ObjectBoundingMode, (0,0) to (0,1) spans each slice's own bounding box top to
            // bottom: lighter at the top, the plain colour at the bottom.
            QLinearGradient shade(0, 0, 0, 1);
            shade.setCoordinateMode(QGradient::ObjectBoundingMode);
            shade.setColorAt(0, colour.lighter(125));
            shade.setColorAt(1, colour);
            slices[i]->setBrush(shade);
        } else {
            slices[i]->setBrush(colour);
        }
        slices[i]->setBorderColor(Qt::white);
        slices[i]->setBorderWidth(1);
    }
    viewport()->update();
}

QRectF PieChartView::pieRect() const
{
    const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
    // Derived from the plot area in scene coordinates: a 300×200 plot at pie size 0.9 gives radius
    // 90, and at vertical position 0.47 the centre lies 94 px below the top.
    const double radius = std::min(plot.width(), plot.height()) * m_series->pieSize() / 2;
    const QPointF centre(plot.left() + plot.width() * m_series->horizontalPosition(),
        plot.top() + plot.height() * m_series->verticalPosition());
    return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
}

double PieChartView::thickness() const
{
    // A 180 px pie gives 10.8, drawn in drawBackground as 10 layers; the clamp keeps the edge
    // between 4 and 18 px.
    return std::clamp(pieRect().height() * 0.06, 4.0, 18.0);
}

bool PieChartView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // A shortened entry shows whole in its tooltip.
        const auto* help = static_cast<QHelpEvent*>(event);
        // Legend rectangles are in scene coordinates, so the viewport position is mapped first.
        const QPointF at = mapToScene(help->pos());
        for (int i = 0; i < m_legend.size(); ++i) {
            if (m_legend[i].rect.contains(at)) {
                QToolTip::showText(help->globalPos(), entryText(i), viewport());
                return true;
            }
        }
        // Outside every entry any shown tooltip is hidden; the event is consumed either way, so it
        // does not reach the base class.
        QToolTip::hideText();
        return true;
    }
    return StatisticsChartView::viewportEvent(event);
}

void PieChartView::drawBackground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawBackground(painter, rect);
    if (!isThreeD() || m_series->sum() <= 0)
        return;
    // The disc's edge: each slice drawn again, darker, layer under layer below the top face.
    const QRectF pie = pieRect();
    const int layers = int(thickness());
    const QList<QPieSlice*> slices = m_series->slices();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Layers go from the deepest offset up, so each nearer layer covers the one below, and the
    // deepest gets a darker fill and an outline as the rim. The chart's slices are painted over
    // the top face afterwards, leaving only the offset band visible.
    for (int layer = layers; layer >= 1; --layer) {
        const QRectF face = pie.translated(0, layer);
        for (int i = 0; i < slices.size(); ++i) {
            const QPieSlice* slice = slices[i];
            if (slice->angleSpan() <= 0)
                continue;
            const QColor edge = m_colours.value(i).darker(layer == layers ? 190 : 150);
            painter->setPen(layer == layers ? QPen(edge, 1) : QPen(Qt::NoPen));
            painter->setBrush(edge);
            // Qt Charts measures clockwise from 12 o'clock, QPainter counter-clockwise from 3 o'clock.
            const double start = 90.0 - slice->startAngle() - slice->angleSpan();
            painter->drawPie(face, int(std::lround(start * 16)), int(std::lround(slice->angleSpan() * 16)));
        }
    }
    painter->restore();
}

void PieChartView::drawForeground(QPainter* painter, const QRectF& rect)
{
    StatisticsChartView::drawForeground(painter, rect);
    painter->save();
    painter->setFont(textFont());
    for (int i = 0; i < m_legend.size(); ++i) {
        const QRectF entry = m_legend[i].rect;
        // The swatch sits one gap in from the entry's left, centred on its row; the text starts
        // after it and another gap.
        const QRectF box(entry.left() + gap, entry.center().y() - swatch / 2, swatch, swatch);
        painter->setPen(QPen(m_colours.value(i).darker(150), 1));
        painter->setBrush(m_colours.value(i));
        painter->drawRect(box);
        painter->setPen(QColor(0x30, 0x30, 0x30));
        painter->drawText(entry.adjusted(swatch + 2 * gap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_legend[i].text);
    }
    painter->restore();
}
