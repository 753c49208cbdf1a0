/*
 * Builds the shared drive-picking dialog. It holds a combo box filled once from
 * drives::availableDrives at construction, a start button that the subclass connects, and an exit
 * button that rejects. Each drive is identified by the letter kept as its item data, which
 * selectedDrive returns and selectDrive searches for.
 */
#include "foundation/windows/DrivePickWindow.h"

#include "common/ui/ButtonIcons.h"
#include "foundation/logic/Drives.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each item's data is the drive's letter.
void fillDriveBox(QComboBox* box)
{
    box->clear();
    // Each item shows the letter and root, while its data holds the bare letter used for lookups.
    for (const drives::Drive& drive : drives::availableDrives())
        box->addItem(QStringLiteral("%1:  %2").arg(drive.letter, drive.root), drive.letter);
    // With no drives the index is -1, so selectedDrive then returns an empty string.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

} // namespace

DrivePickWindow::DrivePickWindow(const QString& objectName, const QString& title, const QString& groupCaption,
    const QString& startCaption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);

    auto* group = new QGroupBox(groupCaption, this);
    group->setObjectName(QStringLiteral("分组框1"));
    m_drives = new QComboBox(group);
    m_drives->setObjectName(QStringLiteral("驱动器框1"));
    m_drives->setMinimumWidth(260);
    fillDriveBox(m_drives);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_drives);

    m_start = new QPushButton(startCaption, this);
    m_start->setObjectName(QStringLiteral("超级按钮1"));
    m_exit = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Exit), QStringLiteral("退 出"), this);
    m_exit->setObjectName(QStringLiteral("超级按钮2"));
    for (QPushButton* button : { m_start, m_exit })
        button->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_exit);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The size is fixed after filling, so the longest drive label sets the dialog's width. The
    // drive list is never reloaded while the dialog is open.
    setFixedSize(sizeHint());

    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

QString DrivePickWindow::selectedDrive() const
{
    return m_drives->currentData().toString();
}

void DrivePickWindow::selectDrive(const QString& letter)
{
    // The letter is lower-cased before the lookup, so it matches only item data stored in lower
    // case. An unknown letter gives index -1, and no drive is selected.
    m_drives->setCurrentIndex(m_drives->findData(letter.toLower()));
}
