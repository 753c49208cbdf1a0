/*
 * Builds a colour-choice dialog that embeds a QColorDialog as an ordinary child widget, with the
 * picker's own buttons hidden, and adds its own 确定 and 取消 buttons. Only 确定 records a colour: it
 * converts the picker's colour with grid::bgrFromColour and sets the chosen flag. chooseColour
 * runs the window through ui::loadDialog and then reads that flag, so cancelling, or closing the
 * window, yields nothing.
 */
#include "report_editor/windows/ColourChoiceWindow.h"

#include "common/grid/GridTypes.h"
#include "common/ui/WindowLoader.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ColourChoiceWindow::ColourChoiceWindow(const QString& prompt, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ColourChoiceWindow"));
    setWindowTitle(QStringLiteral("请选择颜色:"));

    m_prompt = new QLabel(prompt, this);
    m_prompt->setObjectName(QStringLiteral("标签1"));
    // The picker is embedded: its own buttons are this window's.
    m_picker = new QColorDialog(this);
    m_picker->setObjectName(QStringLiteral("颜色选择器1"));
    // With the Qt::Widget flag the picker is laid out inside this window rather than opening as a
    // window of its own.
    m_picker->setWindowFlags(Qt::Widget);
    // A native dialog cannot be embedded, so Qt's own picker is forced.
    m_picker->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    m_picker->setCurrentColor(Qt::black);

    m_okButton = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_okButton->setObjectName(QStringLiteral("确认按钮"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_cancelButton->setObjectName(QStringLiteral("取消按钮"));
    connect(m_okButton, &QPushButton::clicked, this, [this] {
        // The flag and colour are set before accept(), so they are ready when loadDialog returns
        // in chooseColour.
        m_chosen = true;
        m_colour = grid::bgrFromColour(m_picker->currentColor());
        accept();
    });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_picker);
    layout->addLayout(buttons);
}

std::optional<int> ColourChoiceWindow::chooseColour(const QString& prompt, QWidget* parent)
{
    ColourChoiceWindow window(prompt, parent);
    ui::loadDialog(window);
    // The decision rests on the flag, not on the dialog's result code.
    if (!window.colourChosen())
        return std::nullopt;
    return window.chosenColour();
}
