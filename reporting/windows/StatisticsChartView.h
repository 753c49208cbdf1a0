#pragma once

#include <QChartView>
#include <QString>

// What the bar and the pie chart of the statistics window share: the title, a note under the chart (how
// many members were left out), and the 3-D look, which each chart draws around what Qt Charts draws flat.
class StatisticsChartView : public QChartView
{
    Q_OBJECT
public:
    explicit StatisticsChartView(QWidget* parent = nullptr);

    // Qt Charts shows its texts as HTML; the charts hand them over escaped, so that names and category
    // values show as they are written.
    void setChartTitle(const QString& title);
    QString chartTitle() const { return m_title; }
    // A line of small text at the foot of the chart; empty shows none.
    void setNote(const QString& note);
    QString note() const { return m_note; }
    void setChartThreeD(bool on);
    bool isThreeD() const { return m_threeD; }

    // The chart as a picture, as it shows on screen.
    QImage picture();

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    // Called when the look changes; the chart applies its colours and shading.
    virtual void applyLook() = 0;

private:
    QString m_title;
    QString m_note;
    bool m_threeD = true;
};
