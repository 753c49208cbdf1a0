/*
 * Shows a count per name as a Qt Charts bar chart whose category axis draws nothing. layOut
 * computes the plot rectangle and the name and count bands, decides whether names and counts stand
 * upright, and sets how many bars apart texts are written. drawForeground then paints names,
 * counts and the caption from barTexts, which reads that layout, so setChartItems and
 * setChartAxisMaximum rerun layOut before the next paint. In the three-dimensional look,
 * drawBackground adds a back wall and a floor, and drawForeground adds a top and a side face to
 * each bar, all offset by a depth taken from the category width.
 */
#include "reporting/windows/BarChartView.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// The flat colour of the bars; the 3D gradient and faces are lighter or darker shades of it.
const QColor barColour(0x2f, 0x6f, 0xc4);
const QColor textColour(0x30, 0x30, 0x30);

// The share of a category the bar fills; it is also the base of the 3D depth.
constexpr double barWidth = 0.55;
constexpr double leastValueAxisRoom = 64; // the value axis' numbers and its title
// Around the numbers and the title as the chart sets them beside its axis.
constexpr double valueAxisPadding = 24;
constexpr double rightRoom = 12;
// The largest 3D depth; layOut keeps this much room right of the plot in either look.
constexpr double largestDepth = 14;
constexpr double gap = 4;
// Upright names take at most this share of the chart's height; longer ones are shortened.
constexpr double uprightShare = 0.3;

double depthFor(double categoryWidth)
{
    return std::clamp(categoryWidth * barWidth * 0.35, 3.0, largestDepth);
}

// Writes `text` in `rect`, upright (reading upwards) when `upright`; `alignment` is along the text.
void drawText(QPainter* painter, const QRectF& rect, bool upright, Qt::Alignment alignment, const QString& text)
{
    if (!upright) {
        painter->drawText(rect, alignment | Qt::AlignVCenter, text);
        return;
    }
    // Turning by −90° about the rect's bottom-left makes x run upwards, so the rect's height
    // becomes the text's length and its width the line.
    painter->save();
    painter->translate(rect.left(), rect.bottom());
    painter->rotate(-90);
    painter->drawText(QRectF(0, 0, rect.height(), rect.width()), alignment | Qt::AlignVCenter, text);
    painter->restore();
}

} // namespace

BarChartView::BarChartView(QWidget* parent)
    : StatisticsChartView(parent)
    , m_series(new QBarSeries)
    , m_bars(new QBarSet(QString()))
    , m_categoryAxis(new QBarCategoryAxis)
    , m_valueAxis(new QValueAxis)
{
    // The series, set and axes are set up once here; setChartItems only refills the set and the
    // categories.
    m_series->append(m_bars);
    m_series->setBarWidth(barWidth);
    chart()->addSeries(m_series);
    chart()->addAxis(m_categoryAxis, Qt::AlignBottom);
    chart()->addAxis(m_valueAxis, Qt::AlignLeft);
    m_series->attachAxis(m_categoryAxis);
    m_series->attachAxis(m_valueAxis);
    // The names and the caption under the bars are written by the chart itself, where they fit.
    m_categoryAxis->setLabelsVisible(false);
    m_categoryAxis->setTitleVisible(false);
    m_valueAxis->setLabelFormat(QStringLiteral("%d"));
    // Six ticks over the starting range 0 to 10 mark every 2 until a maximum is set.
    m_valueAxis->setTickCount(6);
    m_valueAxis->setTitleText(QStringLiteral("人数"));
    m_valueAxis->setRange(0, 10);
    applyLook();
}

void BarChartView::setChartAxisCaption(const QString& caption)
{
    // The caption's band is one line whatever its text, so a repaint is enough and no new layout
    // is needed.
    m_caption = caption;
    viewport()->update();
}

void BarChartView::setChartAxisMaximum(int maximum)
{
    m_valueAxis->setRange(0, maximum);
    // A larger maximum can widen the axis numbers, and with them the room left of the plot.
    layOut();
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
    layOut();
    viewport()->update();
}

QVector<double> BarChartView::values() const
{
    QVector<double> values;
    for (int i = 0; i < m_bars->count(); ++i)
        values << m_bars->at(i);
    return values;
}

double BarChartView::categoryWidth() const
{
    // An empty label list counts as one category, so the width is never divided by zero.
    return m_plot.width() / std::max<qsizetype>(1, m_labels.size());
}

void BarChartView::layOut()
{
    const QFontMetricsF metrics(textFont());
    const double line = metrics.height();
    const double width = viewport()->width();
    const double height = viewport()->height();
    // The value axis' numbers and its title 人数 upright to their left, in the fonts the chart draws them
    // in (larger with a larger desktop font) and as wide as its largest number.
    const QFontMetricsF axisNumbers(m_valueAxis->labelsFont());
    const QFontMetricsF axisTitle(m_valueAxis->titleFont());
    // With the largest number about 28 wide and a title 17 high, the room left of the plot is
    // max(64, ceil(28 + 17 + 24)) = 69.
    const double left = std::max(leastValueAxisRoom,
        std::ceil(axisNumbers.horizontalAdvance(QString::number(int(m_valueAxis->max()))) + axisTitle.height()
            + valueAxisPadding));
    // Room for the largest depth is kept on the right even in the flat look, and the plot stays at
    // least 10 wide.
    const double right = std::max(left + 10, width - rightRoom - largestDepth);
    const double category = (right - left) / std::max<qsizetype>(1, m_labels.size());

    double widestLabel = 0;
    for (const QString& label : m_labels)
        widestLabel = std::max(widestLabel, metrics.horizontalAdvance(label));
    double widestCount = 0;
    for (int i = 0; i < m_bars->count(); ++i)
        widestCount = std::max(widestCount, metrics.horizontalAdvance(QString::number(m_bars->at(i))));
    // Side by side while they fit; upright when they do not; every so many when even upright ones would
    // touch (a line's height each).
    m_upright = widestLabel > category - gap;
    m_countsUpright = widestCount > category - 2;
    // A written text needs a line's height plus 2 across. With 200 labels over 510 (2.55 each) and
    // a 17-high line, ceil(19 / 2.55) = 8, so every eighth bar is written.
    m_stride = std::max(1, int(std::ceil((line + 2) / category)));
    // Side-by-side texts already fit inside a category, so every bar's texts are written.
    if (!m_upright && !m_countsUpright)
        m_stride = 1;

    // Upright names get the widest name's length, but at most 30% of the view's height; barTexts
    // elides longer names to this band.
    m_labelBand = (m_upright ? std::min(widestLabel, height * uprightShare) : line) + gap;
    const double captionBand = line + gap;
    // From the bottom up the view holds the note, the caption line, the names and then a gap.
    const double bottom = height - noteHeight() - captionBand - m_labelBand - gap;
    const double countBand = (m_countsUpright ? widestCount : line) + gap;
    const double depth = isThreeD() ? depthFor(category) : 0.0;
    // The count of a bar as high as the axis stays below the title.
    const double top = titleRect().bottom() + gap + countBand + depth;
    // The plot stays at least 10 high however small the view. The same rectangle goes to placePlot
    // and is read back by plotRect, barTexts and barAt.
    m_plot = QRectF(left, top, right - left, std::max(10.0, bottom - top));
    placePlot(m_plot);
}

QRectF BarChartView::plotRect() const
{
    return m_plot;
}

QList<BarChartView::BarTexts> BarChartView::barTexts() const
{
    const QFontMetricsF metrics(textFont());
    const double line = metrics.height();
    const double category = categoryWidth();
    const double depth = isThreeD() ? depthFor(category) : 0.0;
    // A maximum under 1 counts as 1, so the division below never uses zero; values above the
    // maximum are clamped at the plot's top.
    const double maximum = std::max(1.0, m_valueAxis->max());
    QList<BarTexts> texts;
    for (int i = 0; i < m_bars->count(); ++i) {
        BarTexts bar;
        const double centre = m_plot.left() + (i + 0.5) * category;
        // Bars skipped by the stride keep an empty BarTexts, which is drawn as nothing.
        const bool written = m_stride == 1 || i % m_stride == 0;
        if (written && i < m_labels.size()) {
            // Upright names may use the label band less its gap, and side-by-side ones the
            // category less 2.
            const double room = m_upright ? m_labelBand - gap : category - 2;
            bar.label = metrics.elidedText(m_labels[i], Qt::ElideRight, room);
            const double length = metrics.horizontalAdvance(bar.label);
            const double top = m_plot.bottom() + gap;
            bar.labelRect = m_upright ? QRectF(centre - line / 2, top, line, length)
                                      : QRectF(centre - length / 2, top, length, line);
        }
        if (written) {
            bar.count = QString::number(m_bars->at(i));
            const double length = metrics.horizontalAdvance(bar.count);
            // With maximum 10, value 5, plot height 200, bottom 400 and depth 7, the bar's top is
            // at 400 − 100 − 7 = 293. A flat count with a 17-high line then starts at 293 − 4 − 17
            // = 272.
            const double barTop
                = m_plot.bottom() - std::clamp(m_bars->at(i) / maximum, 0.0, 1.0) * m_plot.height() - depth;
            // Shifted by half the depth, so the count sits over the 3D top face.
            const double x = centre + depth / 2;
            bar.countRect = m_countsUpright ? QRectF(x - line / 2, barTop - gap - length, line, length)
                                            : QRectF(x - length / 2, barTop - gap - line, length, line);
        }
        texts << bar;
    }
    return texts;
}

int BarChartView::barAt(const QPointF& position) const
{
    // A hit counts anywhere from the title down to the end of the name band, so pointing at a name
    // finds its bar.
    if (m_labels.isEmpty() || position.x() < m_plot.left() || position.x() >= m_plot.right()
        || position.y() < titleRect().bottom() || position.y() > m_plot.bottom() + m_labelBand)
        return -1;
    // A point 2.5 categories right of the plot's left edge gives bar 2; an index past the last bar
    // (more labels than values) gives −1.
    const int i = int((position.x() - m_plot.left()) / categoryWidth());
    return i < m_bars->count() ? i : -1;
}

QString BarChartView::toolTipAt(const QPoint& position) const
{
    // The viewport position is mapped to the scene, the coordinates barAt compares against; away
    // from the bars the view's own tooltip is shown.
    const int i = barAt(mapToScene(position));
    if (i < 0)
        return toolTip();
    return QStringLiteral("%1：%2人").arg(m_labels.value(i)).arg(m_bars->at(i));
}

bool BarChartView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // Tooltip events are answered here and consumed; every other event goes to the base view.
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), toolTipAt(help->pos()), viewport());
        return true;
    }
    return StatisticsChartView::viewportEvent(event);
}

void BarChartView::requestFromButton(Qt::MouseButton button)
{
    // The left button widens and the right button narrows; other buttons do nothing.
    if (button == Qt::LeftButton)
        emit widenRequested();
    else if (button == Qt::RightButton)
        emit narrowRequested();
}

void BarChartView::mousePressEvent(QMouseEvent* event)
{
    requestFromButton(event->button());
    QChartView::mousePressEvent(event);
}

void BarChartView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a quick pair arrives as a double click; it widens or narrows as well.
    requestFromButton(event->button());
    QChartView::mouseDoubleClickEvent(event);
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
    // The 3D look hides the chart's plot background, because drawBackground paints a wall and a
    // floor there instead.
    chart()->setPlotAreaBackgroundVisible(!isThreeD());
    viewport()->update();
}

double BarChartView::depth() const
{
    return depthFor(categoryWidth());
}

void BarChartView::drawBackground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawBackground(painter, rect);
    if (!isThreeD())
        return;
    // A back wall and a floor, set back by the depth of the bars.
    const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
    // Back points lie right by the depth and up by it.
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
    // The floor joins the plot's bottom edge to the same edge moved back.
    painter->drawPolygon(
        QPolygonF({ plot.bottomLeft(), plot.bottomRight(), plot.bottomRight() + back, plot.bottomLeft() + back }));
    painter->setBrush(QColor(0xe4, 0xe8, 0xf0));
    // The left side joins the front left edge, from the depth below the top down to the bottom, to
    // the wall's left edge.
    painter->drawPolygon(QPolygonF({ wallRect.topLeft(), plot.bottomLeft() + back, plot.bottomLeft(),
        QPointF(plot.left(), plot.top() - back.y()) }));
    painter->restore();
}

void BarChartView::drawForeground(QPainter* painter, const QRectF& rect)
{
    StatisticsChartView::drawForeground(painter, rect);
    const double d = isThreeD() ? depth() : 0.0;
    // Bar i spans i − halfWidth to i + halfWidth in axis values; mapping those corners to the
    // scene gives the front face the chart drew.
    const double halfWidth = m_series->barWidth() / 2;
    painter->save();
    if (isThreeD()) {
        for (int i = 0; i < m_bars->count(); ++i) {
            const double value = m_bars->at(i);
            // A bar of zero has no front face for the 3D faces to sit on.
            if (value <= 0)
                continue;
            const QPointF topLeft
                = chart()->mapToScene(chart()->mapToPosition(QPointF(i - halfWidth, value), m_series));
            const QPointF bottomRight
                = chart()->mapToScene(chart()->mapToPosition(QPointF(i + halfWidth, 0), m_series));
            const QPointF topRight(bottomRight.x(), topLeft.y());
            const QPointF back(d, -d);
            painter->setPen(QPen(barColour.darker(160), 0.8));
            painter->setBrush(barColour.lighter(150));
            // The top face is lighter and the right side darker, and both reach back by the depth.
            painter->drawPolygon(QPolygonF({ topLeft, topRight, topRight + back, topLeft + back }));
            painter->setBrush(barColour.darker(150));
            painter->drawPolygon(QPolygonF({ topRight, bottomRight, bottomRight + back, topRight + back }));
        }
    }
    painter->setFont(textFont());
    painter->setPen(textColour);
    for (const BarTexts& bar : barTexts()) {
        // Names read upwards ending at the axis; counts upwards from the bar's top.
        drawText(painter, bar.labelRect, m_upright, m_upright ? Qt::AlignRight : Qt::AlignHCenter, bar.label);
        drawText(
            painter, bar.countRect, m_countsUpright, m_countsUpright ? Qt::AlignLeft : Qt::AlignHCenter, bar.count);
    }
    const double line = QFontMetricsF(textFont()).height();
    // The caption takes the line below the name band, the band layOut set aside for it.
    painter->drawText(QRectF(m_plot.left(), m_plot.bottom() + m_labelBand, m_plot.width(), line + gap),
        Qt::AlignHCenter | Qt::AlignVCenter, m_caption);
    painter->restore();
}
