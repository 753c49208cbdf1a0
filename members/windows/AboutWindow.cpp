/*
 * Builds the fixed-size 关于 box: three centred labels (the program's full name in a larger bold
 * font, what it keeps, and the version from MATCHDESK_VERSION) above a right-aligned 确定 that
 * accepts the dialog.
 */
#include "members/windows/AboutWindow.h"

#include "foundation/logic/ProgramName.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("关于"));

    auto* name = new QLabel(programname::full, this);
    name->setObjectName(QStringLiteral("标签1"));
    QFont nameFont = name->font();
    // 1.6 times the label's default point size; for example, 9 pt becomes 14.4 pt.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setBold(true);
    name->setFont(nameFont);
    auto* purpose = new QLabel(QStringLiteral("会员档案管理"), this);
    purpose->setObjectName(QStringLiteral("标签2"));
    auto* version = new QLabel(QStringLiteral("版本 %1").arg(QStringLiteral(MATCHDESK_VERSION)), this);
    version->setObjectName(QStringLiteral("标签3"));
    m_close = new QPushButton(QStringLiteral("确定"), this);
    m_close->setObjectName(QStringLiteral("按钮1"));
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);
    for (QLabel* label : { name, purpose, version }) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The layout's size hint, widened to at least 300 pixels; the box cannot then be resized.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}
