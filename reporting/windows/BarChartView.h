#pragma once

#include "reporting/windows/StatisticsChartView.h"

#include <QStringList>
#include <QVector>

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QValueAxis;

// The bar chart of the statistics window: one bar per category on a value axis from 0 to a given
// maximum, its count above it and its category below it. In 3-D each bar gets a lit top and a shaded
// side, in front of a back wall. Category names that do not fit beside each other stand upright, shortened
// where they are longer than their room; where even upright names would run together only every so many
// is written. The full name and count of any bar show in its tooltip. A press of the left button asks to
// widen the chart, of the right button to narrow it, quick presses (double clicks) each as well.
class BarChartView : public StatisticsChartView
{
    Q_OBJECT
public:
    explicit BarChartView(QWidget* parent = nullptr);

    void setChartAxisCaption(const QString& caption);
    QString axisCaption() const { return m_caption; }
    void setChartAxisMaximum(int maximum);
    int axisMaximum() const;
    // The bars, first category first; a negative value draws no bar.
    void setChartItems(const QStringList& labels, const QVector<double>& values);
    QStringList labels() const { return m_labels; }
    QVector<double> values() const;

    // What the chart shows of each bar, in the chart's coordinates: the text written under it (empty when
    // it is left out for want of room) and where, the count above it and where, and whether the category
    // names stand upright. The tooltip at a point names the bar there, else the chart's own tooltip.
    struct BarTexts
    {
        QString label;
        QRectF labelRect;
        QString count;
        QRectF countRect;
    };
    QList<BarTexts> barTexts() const;
    bool labelsUpright() const { return m_upright; }
    QRectF plotRect() const;
    QString toolTipAt(const QPoint& position) const;

signals:
    void widenRequested();
    void narrowRequested();

protected:
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void applyLook() override;
    void layOut() override;

private:
    // How far the 3-D faces reach back, in pixels.
    double depth() const;
    double categoryWidth() const;
    // The bar under a point of the chart, -1 for none.
    int barAt(const QPointF& position) const;
    void requestFromButton(Qt::MouseButton button);

    QBarSeries* m_series;
    QBarSet* m_bars;
    QBarCategoryAxis* m_categoryAxis;
    QValueAxis* m_valueAxis;
    QString m_caption;
    QStringList m_labels;
    // The layout of the last layOut().
    QRectF m_plot;
    bool m_upright = false;
    bool m_countsUpright = false;
    int m_stride = 1; // every how many bars a name and a count are written
    double m_labelBand = 0; // height of the names' band under the plot
};
