#include "reporting/windows/PieChartView.h"

#include "common/grid/GridTypes.h"

#include <QChart>
#include <QLegend>
#include <QLinearGradient>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>

#include <algorithm>

namespace {

constexpr double pieSize = 0.78;

} // namespace

PieChartView::PieChartView(QWidget* parent)
    : StatisticsChartView(parent)
    , m_series(new QPieSeries)
{
    m_series->setPieSize(pieSize);
    chart()->addSeries(m_series);
    chart()->legend()->setAlignment(Qt::AlignRight);
    chart()->legend()->setShowToolTips(true);
    applyLook();
}

void PieChartView::setChartItems(const QStringList& labels, const QVector<int>& colours, const QVector<double>& values)
{
    m_labels = labels;
    m_values.clear();
    m_colours.clear();
    for (int i = 0; i < labels.size(); ++i) {
        m_values << std::max(0.0, values.value(i));
        m_colours << grid::colourFromBgr(colours.value(i));
    }
    m_series->clear();
    for (int i = 0; i < m_labels.size(); ++i)
        m_series->append(m_labels[i], m_values[i]);
    const double total = m_series->sum();
    const QList<QPieSlice*> slices = m_series->slices();
    for (int i = 0; i < slices.size(); ++i) {
        const double share = total > 0 ? 100.0 * m_values[i] / total : 0.0;
        slices[i]->setLabel(
            QStringLiteral("%1  %2人（%3%）").arg(m_labels[i].toHtmlEscaped()).arg(m_values[i]).arg(share, 0, 'f', 1));
    }
    applyLook();
}

QStringList PieChartView::labels() const
{
    return m_labels;
}

QVector<double> PieChartView::values() const
{
    return m_values;
}

void PieChartView::applyLook()
{
    // A disc seen from above sits a little higher, so that its edge shows below.
    m_series->setVerticalPosition(isThreeD() ? 0.46 : 0.5);
    const QList<QPieSlice*> slices = m_series->slices();
    for (int i = 0; i < slices.size(); ++i) {
        const QColor colour = m_colours.value(i);
        if (isThreeD()) {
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
    const double radius = std::min(plot.width(), plot.height()) * m_series->pieSize() / 2;
    const QPointF centre(plot.left() + plot.width() * m_series->horizontalPosition(),
        plot.top() + plot.height() * m_series->verticalPosition());
    return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
}

double PieChartView::thickness() const
{
    return std::clamp(pieRect().height() * 0.08, 4.0, 18.0);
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
