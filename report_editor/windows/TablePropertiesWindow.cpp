/*
 * Shows the grid's display options for editing and hands back the user's choices. The constructor
 * copies the two colours from `current` into int members and sets six check boxes from its flags.
 * Each colour button opens a chooser through chooseColour, which writes the chosen colour straight
 * into its member and repaints that button's swatch. options() builds a new GridDisplayOptions
 * from the two members and the six boxes. A chosen colour is stored at once, so options() returns
 * it even after a cancel; only the dialog's result says whether the choices should be applied.
 */
#include "report_editor/windows/TablePropertiesWindow.h"

#include "common/ui/ChooserDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TablePropertiesWindow::TablePropertiesWindow(const GridDisplayOptions& current, QWidget* parent)
    : QDialog(parent)
    , m_gridLineColour(current.gridLineColour)
    , m_backgroundColour(current.backgroundColour)
{
    setObjectName(QStringLiteral("TablePropertiesWindow"));
    setWindowTitle(QStringLiteral("表格属性"));

    // Each box is parented to the dialog, which therefore frees it; the object name and the
    // caption are passed separately.
    const auto check = [this](const QString& name, const QString& caption, bool on) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        box->setChecked(on);
        return box;
    };
    // Each picker's click passes its own member by reference, so a choice changes only that one
    // colour.
    m_gridLineColourPicker = makeColourPicker(QStringLiteral("表格线颜色"), m_gridLineColour);
    m_backgroundColourPicker = makeColourPicker(QStringLiteral("背景颜色"), m_backgroundColour);
    connect(m_gridLineColourPicker, &QPushButton::clicked, this,
        [this] { chooseColour(m_gridLineColourPicker, m_gridLineColour); });
    connect(m_backgroundColourPicker, &QPushButton::clicked, this,
        [this] { chooseColour(m_backgroundColourPicker, m_backgroundColour); });
    m_blockSelection = check(QStringLiteral("允许选择块"), QStringLiteral("允许选择块"), current.blockSelection);
    m_rulers = check(QStringLiteral("显示标尺"), QStringLiteral("显示标尺"), current.rulers);
    m_emptyGridLines
        = check(QStringLiteral("空表格线"), QStringLiteral("用虚线显示空表格线"), current.emptyGridLinesDashed);
    m_pasteMayExtend = check(QStringLiteral("允许粘贴扩展"), QStringLiteral("允许粘贴扩展"), current.pasteMayExtend);
    m_rowResizeForbidden
        = check(QStringLiteral("禁止调整行高"), QStringLiteral("禁止调整行高"), current.rowResizeForbidden);
    m_columnResizeForbidden
        = check(QStringLiteral("禁止调整列宽"), QStringLiteral("禁止调整列宽"), current.columnResizeForbidden);

    auto* lineLabel = new QLabel(QStringLiteral("表格线颜色:"), this);
    lineLabel->setObjectName(QStringLiteral("标签1"));
    auto* backgroundLabel = new QLabel(QStringLiteral("背景颜色:"), this);
    backgroundLabel->setObjectName(QStringLiteral("标签2"));

    auto* ok = new QPushButton(QStringLiteral("&O.确定"), this);
    ok->setObjectName(QStringLiteral("确定按钮"));
    // Makes Enter in the dialog accept it.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&C.取消"), this);
    cancel->setObjectName(QStringLiteral("取消按钮"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Two columns: rows 0 and 1 pair a label with its colour button, and rows 2 to 4 hold the six
    // check boxes, two to a row.
    auto* grid = new QGridLayout;
    grid->addWidget(lineLabel, 0, 0);
    grid->addWidget(m_gridLineColourPicker, 0, 1);
    grid->addWidget(backgroundLabel, 1, 0);
    grid->addWidget(m_backgroundColourPicker, 1, 1);
    grid->addWidget(m_blockSelection, 2, 0);
    grid->addWidget(m_rulers, 2, 1);
    grid->addWidget(m_emptyGridLines, 3, 0);
    grid->addWidget(m_pasteMayExtend, 3, 1);
    grid->addWidget(m_rowResizeForbidden, 4, 0);
    grid->addWidget(m_columnResizeForbidden, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // Installing the layout on the dialog makes the grid and button layouts its children once they
    // are added.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
}

GridDisplayOptions TablePropertiesWindow::options() const
{
    // Built fresh from the widgets' present state on each call, so calling it does not change the
    // dialog.
    GridDisplayOptions o;
    o.gridLineColour = m_gridLineColour;
    o.backgroundColour = m_backgroundColour;
    o.blockSelection = m_blockSelection->isChecked();
    o.rulers = m_rulers->isChecked();
    o.emptyGridLinesDashed = m_emptyGridLines->isChecked();
    o.rowResizeForbidden = m_rowResizeForbidden->isChecked();
    o.columnResizeForbidden = m_columnResizeForbidden->isChecked();
    o.pasteMayExtend = m_pasteMayExtend->isChecked();
    return o;
}

QPushButton* TablePropertiesWindow::makeColourPicker(const QString& name, int bgr)
{
    auto* picker = new QPushButton(this);
    picker->setObjectName(name);
    picker->setMinimumWidth(80);
    // The icon size matches the 56 by 14 swatch that showColour paints, and the minimum width
    // leaves room around it.
    picker->setIconSize(QSize(56, 14));
    showColour(picker, bgr);
    return picker;
}

void TablePropertiesWindow::chooseColour(QPushButton* picker, int& bgr)
{
    // The chooser opens at the current colour; when it yields no colour, the stored value and the
    // swatch stay as they were.
    if (const auto colour = ui::chooseColour(grid::colourFromBgr(bgr))) {
        bgr = grid::bgrFromColour(*colour);
        showColour(picker, bgr);
    }
}

void TablePropertiesWindow::showColour(QPushButton* picker, int bgr)
{
    QPixmap swatch(56, 14);
    swatch.fill(grid::colourFromBgr(bgr));
    picker->setIcon(QIcon(swatch));
    // The tooltip gives the exact value in QColor::name() form, #rrggbb.
    picker->setToolTip(grid::colourFromBgr(bgr).name());
}
