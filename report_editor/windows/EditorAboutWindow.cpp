/*
 * Builds the about box of the editor: a word-wrapped description over a 关闭 button aligned to the
 * right, which accepts the dialog. The window keeps no state of its own; the caller decides how to
 * show it.
 */
#include "report_editor/windows/EditorAboutWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EditorAboutWindow::EditorAboutWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("EditorAboutWindow"));
    setWindowTitle(QStringLiteral("关于版式台"));
    auto* label = new QLabel(QStringLiteral("本编辑器用来编辑《禾岫卷宗簿记台》的各种报表"), this);
    label->setObjectName(QStringLiteral("标签1"));
    // Wrapping lets the long line break within the dialog's width instead of widening it.
    label->setWordWrap(true);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("按钮1"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    // The stretch pushes the button to the right edge.
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(18);
    layout->addWidget(label);
    layout->addLayout(buttons);
}
