#pragma once

#include "reporting/windows/StatisticsChartView.h"

#include <QStringList>
#include <QVector>

class QPieSeries;

// The pie chart of the statistics window: one slice per category in a colour of its own, the legend
// beside it naming each slice with its count and share. In 3-D the pie is a disc: its edge shows under the
// slices in their colours, shaded.
class PieChartView : public StatisticsChartView
{
    Q_OBJECT
public:
    explicit PieChartView(QWidget* parent = nullptr);

    // The slices, slice 1 first; colours as 0x00BBGGRR. A slice of a negative or zero count is not drawn.
    void setChartItems(const QStringList& labels, const QVector<int>& colours, const QVector<double>& values);
    QStringList labels() const;
    QVector<double> values() const;

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void applyLook() override;

private:
    // The pie's square in scene coordinates.
    QRectF pieRect() const;
    double thickness() const;

    QPieSeries* m_series;
    QStringList m_labels;
    QVector<QColor> m_colours;
    QVector<double> m_values;
};
