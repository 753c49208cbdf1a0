#pragma once

#include "members/logic/ListPaging.h"
#include "members/logic/ResultSet.h"

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QStringList>

#include <functional>

class QScrollBar;
class QTreeWidget;

// The main window's member list 超级列表框1 with its scroll bar 纵向滚动条1: the rows of 查询库 in the
// columns of 显示字段, each with the image of its sex. Up to 500 records the list holds them all; above, it
// holds one page and the scroll bar (beside it) pages through 查询库, as do Up on the first row and Down
// on the last.
class MemberListView : public QObject
{
public:
    // The controls are made on `canvas`; a damaged table is told to `reportDamage`, once.
    MemberListView(QWidget* canvas, std::function<void(const QString& error)> reportDamage);

    QTreeWidget* list() const { return m_list; }
    QScrollBar* scrollBar() const { return m_scrollBar; }

    // Refills the list from 查询库 (fillMemberList).
    void fill();
    // Appends the columns of 显示字段, each as wide as its field's declared size; removeColumns() deletes
    // them first when rebuilding.
    void buildColumns();
    void removeColumns();
    // Sets each column as wide as its field's declared size again (after the member table came back).
    void applyColumnWidths();
    QStringList columnTitles() const;
    // Places list and scroll bar in `area` (the scroll bar, `scrollWidth` wide, at its right edge while it
    // shows). A new height or width gives a new page size and rereads the page.
    void place(const QRect& area, int scrollWidth);
    // After a damaged table nothing is read any more.
    void stop() { m_stopped = true; }

    // The row the list shows selected (0-based; -1 when none is), its cells, the column of 卡号.
    int currentRow() const;
    void setCurrentRow(int row);
    int rowCount() const;
    QString cellText(int row, int column) const;
    int cardNumberColumn() const;
    int rowsPerPage() const { return m_rowsPerPage; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updatePageMetrics();
    void layOutControls();
    void showPage(const resultset::ListPage& page);
    void rereadPage();
    bool scrollBarShown() const;

    QTreeWidget* m_list; // 超级列表框1
    QScrollBar* m_scrollBar; // 纵向滚动条1
    std::function<void(const QString&)> m_reportDamage;
    QIcon m_maleImage;
    QIcon m_otherImage;

    QRect m_area;
    int m_scrollWidth = 16;
    bool m_columnsWiderThanList = false;
    int m_recordTotal = 0;
    int m_rowsPerPage = 1;
    int m_pageFirstRecord = 1;
    ListPaging m_paging;
    bool m_stopped = false;
};
