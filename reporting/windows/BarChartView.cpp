#include "reporting/windows/BarChartView.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QValueAxis>

#include <algorithm>

namespace {

const QColor barColour(0x2f, 0x6f, 0xc4);

} // namespace

BarChartView::BarChartView(QWidget* parent)
    : StatisticsChartView(parent)
    , m_series(new QBarSeries)
    , m_bars(new QBarSet(QString()))
    , m_categoryAxis(new QBarCategoryAxis)
    , m_valueAxis(new QValueAxis)
{
    m_series->append(m_bars);
    m_series->setBarWidth(0.55);
    chart()->addSeries(m_series);
    chart()->addAxis(m_categoryAxis, Qt::AlignBottom);
    chart()->addAxis(m_valueAxis, Qt::AlignLeft);
    m_series->attachAxis(m_categoryAxis);
    m_series->attachAxis(m_valueAxis);
    m_valueAxis->setLabelFormat(QStringLiteral("%d"));
    m_valueAxis->setTickCount(6);
    m_valueAxis->setTitleText(QStringLiteral("人数"));
    m_valueAxis->setRange(0, 10);
    chart()->legend()->hide();
    // Room above and right of the plot for the bars' 3-D faces.
    chart()->setMargins(QMargins(8, 24, 24, 16));
    applyLook();
}

void BarChartView::setChartAxisCaption(const QString& caption)
{
    m_caption = caption;
    m_categoryAxis->setTitleText(caption.toHtmlEscaped());
}

void BarChartView::setChartAxisMaximum(int maximum)
{
    m_valueAxis->setRange(0, maximum);
}

int BarChartView::axisMaximum() const
{
    return int(m_valueAxis->max());
}

void BarChartView::setChartItems(const QStringList& labels, const QVector<double>& values)
{
    m_bars->remove(0, m_bars->count());
    m_categoryAxis->clear();
    m_labels = labels;
    // Two equal labels would be one category of the axis; a trailing blank keeps them apart.
    QStringList shown;
    for (const QString& text : labels) {
        QString label = text.toHtmlEscaped();
        while (shown.contains(label))
            label += QLatin1Char(' ');
        shown << label;
    }
    m_categoryAxis->append(shown);
    for (double value : values)
        m_bars->append(std::max(0.0, value));
    viewport()->update();
}

QVector<double> BarChartView::values() const
{
    QVector<double> values;
    for (int i = 0; i < m_bars->count(); ++i)
        values << m_bars->at(i);
    return values;
}

void BarChartView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit widenRequested();
    else if (event->button() == Qt::RightButton)
        emit narrowRequested();
    QChartView::mousePressEvent(event);
}

void BarChartView::applyLook()
{
    if (isThreeD()) {
        // Lit from the left: the front face darkens towards its right edge.
        QLinearGradient front(0, 0, 1, 0);
        front.setCoordinateMode(QGradient::ObjectBoundingMode);
        front.setColorAt(0, barColour.lighter(135));
        front.setColorAt(1, barColour);
        m_bars->setBrush(front);
        m_bars->setPen(QPen(barColour.darker(140), 0.8));
    } else {
        m_bars->setBrush(barColour);
        m_bars->setPen(QPen(barColour.darker(130), 0.8));
    }
    chart()->setPlotAreaBackgroundVisible(!isThreeD());
    viewport()->update();
}

double BarChartView::depth() const
{
    const int count = std::max<qsizetype>(1, m_bars->count());
    const double categoryWidth = chart()->plotArea().width() / count;
    return std::clamp(categoryWidth * m_series->barWidth() * 0.35, 3.0, 14.0);
}

void BarChartView::drawBackground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawBackground(painter, rect);
    if (!isThreeD())
        return;
    // A back wall and a floor, set back by the depth of the bars.
    const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
    const QPointF back(depth(), -depth());
    painter->save();
    painter->setPen(QPen(QColor(0xb0, 0xb8, 0xc8), 1));
    QLinearGradient wall(plot.topLeft(), plot.bottomLeft());
    wall.setColorAt(0, QColor(0xf4, 0xf6, 0xfa));
    wall.setColorAt(1, QColor(0xdc, 0xe2, 0xec));
    painter->setBrush(wall);
    // The wall keeps below the top of the plot, clear of the title.
    const QRectF wallRect(plot.left() + back.x(), plot.top(), plot.width(), plot.height() + back.y());
    painter->drawRect(wallRect);
    painter->setBrush(QColor(0xc8, 0xd0, 0xdc));
    painter->drawPolygon(
        QPolygonF({ plot.bottomLeft(), plot.bottomRight(), plot.bottomRight() + back, plot.bottomLeft() + back }));
    painter->setBrush(QColor(0xe4, 0xe8, 0xf0));
    painter->drawPolygon(QPolygonF({ wallRect.topLeft(), plot.bottomLeft() + back, plot.bottomLeft(),
        QPointF(plot.left(), plot.top() - back.y()) }));
    painter->restore();
}

void BarChartView::drawForeground(QPainter* painter, const QRectF& rect)
{
    StatisticsChartView::drawForeground(painter, rect);
    const double d = isThreeD() ? depth() : 0.0;
    const double halfWidth = m_series->barWidth() / 2;
    painter->save();
    for (int i = 0; i < m_bars->count(); ++i) {
        const double value = m_bars->at(i);
        const QPointF topLeft = chart()->mapToScene(chart()->mapToPosition(QPointF(i - halfWidth, value), m_series));
        const QPointF bottomRight = chart()->mapToScene(chart()->mapToPosition(QPointF(i + halfWidth, 0), m_series));
        const QPointF topRight(bottomRight.x(), topLeft.y());
        const QPointF back(d, -d);
        if (isThreeD() && value > 0) {
            painter->setPen(QPen(barColour.darker(160), 0.8));
            painter->setBrush(barColour.lighter(150));
            painter->drawPolygon(QPolygonF({ topLeft, topRight, topRight + back, topLeft + back }));
            painter->setBrush(barColour.darker(150));
            painter->drawPolygon(QPolygonF({ topRight, bottomRight, bottomRight + back, topRight + back }));
        }
        // The count above the bar (above its top face in 3-D).
        painter->setPen(QColor(0x30, 0x30, 0x30));
        const QRectF label(topLeft.x() + back.x() / 2 - 30, topLeft.y() - d - 20, topRight.x() - topLeft.x() + 60, 18);
        painter->drawText(label, Qt::AlignHCenter | Qt::AlignBottom, QString::number(value));
    }
    painter->restore();
}
