#pragma once

#include <QChartView>
#include <QFont>
#include <QString>

// What the bar and the pie chart of the statistics window share: the title across the top, a note at the
// foot (how many members were left out), and the 3-D look, which each chart draws around what Qt Charts
// draws flat. The charts lay their plot out themselves, below the title and clear of the note, anew at
// every size, so that nothing they draw runs into the title or off the chart.
class StatisticsChartView : public QChartView
{
    Q_OBJECT
public:
    explicit StatisticsChartView(QWidget* parent = nullptr);

    void setChartTitle(const QString& title);
    QString chartTitle() const { return m_title; }
    // A line of small text at the foot of the chart; empty shows none.
    void setNote(const QString& note);
    QString note() const { return m_note; }
    void setChartThreeD(bool on);
    bool isThreeD() const { return m_threeD; }

    // Where the title is drawn, in the chart's coordinates (those of the picture).
    QRectF titleRect() const;

    // The chart as a picture, as it shows on screen.
    QImage picture();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    // Called when the look changes; the chart applies its colours and shading.
    virtual void applyLook() = 0;
    // Places the plot and everything around it for the chart's current size and content.
    virtual void layOut() = 0;

    // Fixes the plot to `plot` and lays the axes out around it at once, not only at the next layout pass
    // (which a resize of the chart alone does not bring).
    void placePlot(const QRectF& plot);

    QFont textFont() const;
    QFont titleFont() const;
    // The height the note takes at the foot, 0 without one.
    double noteHeight() const;

private:
    QString m_title;
    QString m_note;
    bool m_threeD = true;
};
