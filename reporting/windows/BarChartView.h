#pragma once

#include "reporting/windows/StatisticsChartView.h"

#include <QStringList>
#include <QVector>

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QValueAxis;

// The bar chart of the statistics window: one bar per category on a value axis from 0 to a given
// maximum. In 3-D each bar gets a lit top and a shaded side, in front of a back wall. A left press asks to
// widen the chart, a right press to narrow it.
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

signals:
    void widenRequested();
    void narrowRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void applyLook() override;

private:
    // How far the 3-D faces reach back, in pixels.
    double depth() const;

    QBarSeries* m_series;
    QBarSet* m_bars;
    QBarCategoryAxis* m_categoryAxis;
    QValueAxis* m_valueAxis;
    QString m_caption;
    QStringList m_labels;
};
