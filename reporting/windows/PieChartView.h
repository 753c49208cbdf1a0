#pragma once

#include "reporting/windows/StatisticsChartView.h"

#include <QStringList>
#include <QVector>

class QPieSeries;

// The pie chart of the statistics window: one slice per category in a colour of its own, the legend
// beside it naming each slice with its count and share. The legend takes as many columns as the chart's
// height needs for every entry (20 slices at most), and the pie the room that is left. In 3-D the pie is
// a disc: its edge shows under the slices in their colours, shaded.
class PieChartView : public StatisticsChartView
{
    Q_OBJECT
public:
    explicit PieChartView(QWidget* parent = nullptr);

    // The slices, slice 1 first; colours as 0x00BBGGRR. A slice of a negative or zero count is not drawn.
    void setChartItems(const QStringList& labels, const QVector<int>& colours, const QVector<double>& values);
    QStringList labels() const;
    QVector<double> values() const;

    // The legend as drawn, one entry per slice in slice order: its text and where, in the chart's
    // coordinates; and the pie's square.
    struct LegendEntry
    {
        QString text;
        QRectF rect;
    };
    QList<LegendEntry> legendEntries() const;
    QRectF pieRect() const;

protected:
    bool viewportEvent(QEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void applyLook() override;
    void layOut() override;

private:
    double thickness() const;
    QString entryText(int slice) const;

    QPieSeries* m_series;
    QStringList m_labels;
    QVector<QColor> m_colours;
    QVector<double> m_values;
    // The legend of the last layOut().
    QList<LegendEntry> m_legend;
};
