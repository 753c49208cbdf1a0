#pragma once

#include "common/grid/GridWidget.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

// "表格属性": the display options of the editor's grid. Confirmed, options() holds the choices; the
// caller gives them to the grid.
class TablePropertiesWindow : public QDialog
{
    Q_OBJECT
public:
    explicit TablePropertiesWindow(const GridDisplayOptions& current, QWidget* parent = nullptr);

    GridDisplayOptions options() const;

private:
    QPushButton* makeColourPicker(const QString& name, int bgr);
    void chooseColour(QPushButton* picker, int& bgr);
    static void showColour(QPushButton* picker, int bgr);

    int m_gridLineColour = 0;
    int m_backgroundColour = 0xFFFFFF;
    QPushButton* m_gridLineColourPicker = nullptr;
    QPushButton* m_backgroundColourPicker = nullptr;
    QCheckBox* m_blockSelection = nullptr;
    QCheckBox* m_rulers = nullptr;
    QCheckBox* m_emptyGridLines = nullptr;
    QCheckBox* m_pasteMayExtend = nullptr;
    QCheckBox* m_rowResizeForbidden = nullptr;
    QCheckBox* m_columnResizeForbidden = nullptr;
};
