#pragma once

#include <QWidget>

#include <functional>

// A vertical bar between two panes placed by hand. A drag moves the bar with the mouse; at the release it
// goes back and `dragged` tells where it was and where it was let go, so that its owner lays out anew.
class SplitterBar : public QWidget
{
public:
    explicit SplitterBar(QWidget* parent);

    std::function<void(int before, int after)> dragged;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_dragging = false;
    int m_pressX = 0;
    int m_startLeft = 0;
};
