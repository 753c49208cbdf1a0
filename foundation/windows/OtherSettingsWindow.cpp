/*
 * Builds the miscellaneous-settings dialog, fills it from the stored settings in the constructor,
 * and writes it back on 确 认. The diary password flag goes through basicsettings; the other values
 * are text entries that datastore keeps under the section and key names of settingskeys. The
 * birthday days follow one rule in both directions: the field always holds the stored days, and
 * saving writes them only while the reminder is on. confirm() stores field by field and closes the
 * dialog only when every write has succeeded.
 */
#include "foundation/windows/OtherSettingsWindow.h"

#include "common/ui/Application.h"
#include "common/ui/ButtonIcons.h"
#include "common/ui/FileDialogs.h"
#include "common/ui/MessageBox.h"
#include "foundation/logic/BasicSettings.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/SettingsKeys.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using namespace settingskeys;
// Short local names bound by reference to the settingskeys strings, so they always read the same
// text as those keys.
const QString& printSection = printChoiceSection;
const QString& reminderKey = birthdayReminderKey;
const QString& reminderDaysKey = birthdayDaysAheadKey;
// The words stored for a checked and an unchecked box: yesOrNo writes them and load passes them to
// settingIsYes.
const QString yes = QStringLiteral("是");
const QString no = QStringLiteral("否");

QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QString yesOrNo(const QCheckBox* box)
{
    return box->isChecked() ? yes : no;
}

} // namespace

OtherSettingsWindow::OtherSettingsWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OtherSettingsWindow"));
    setWindowTitle(QStringLiteral("其它设置"));

    m_diaryPassword = checkBox(QStringLiteral("选择框3"), QStringLiteral("打开记事本时需要密码"), this);
    m_exitQuestion = checkBox(QStringLiteral("选择框1"), QStringLiteral("退出系统前提示确认"), this);
    m_backupQuestion = checkBox(QStringLiteral("选择框2"), QStringLiteral("退出系统前提示备份"), this);
    m_memoChoice = checkBox(QStringLiteral("选择框4"),
        QStringLiteral("打印档案卡片时允许对<家庭成员>和<择偶条件>2个备注字段进行取舍"), this);
    m_birthdayReminder = checkBox(QStringLiteral("选择框6"), QStringLiteral("会员生日提醒"), this);

    m_daysLabel = new QLabel(QStringLiteral("提前天数："), this);
    m_daysLabel->setObjectName(QStringLiteral("标签2"));
    m_days = new QLineEdit(this);
    m_days->setObjectName(QStringLiteral("编辑框1"));
    m_days->setMaximumWidth(60);
    m_daysLabel->setBuddy(m_days);

    auto* pictureLabel = new QLabel(QStringLiteral("启动窗口背景图片："), this);
    pictureLabel->setObjectName(QStringLiteral("标签3"));
    m_picture = new QLineEdit(this);
    m_picture->setObjectName(QStringLiteral("编辑框2"));
    m_picture->setMinimumWidth(300);
    m_browse = new QPushButton(QStringLiteral("…"), this);
    m_browse->setObjectName(QStringLiteral("按钮1"));
    m_browse->setFixedWidth(28);
    pictureLabel->setBuddy(m_picture);

    m_confirm = new QPushButton(QStringLiteral("确 认"), this);
    m_confirm->setObjectName(QStringLiteral("超级按钮1"));
    m_exit = new QPushButton(QStringLiteral("退 出"), this);
    m_exit->setObjectName(QStringLiteral("超级按钮2"));
    // With auto-default off, Enter typed in the days or picture field does not press "…", 确 认 or 退
    // 出.
    for (QPushButton* button : { m_browse, m_confirm, m_exit })
        button->setAutoDefault(false);

    // toggled fires for clicks and for setChecked, but only when the state changes.
    connect(m_birthdayReminder, &QCheckBox::toggled, this, [this](bool on) {
        // The days follow the check box, however often it is clicked.
        m_daysLabel->setVisible(on);
        m_days->setVisible(on);
    });
    connect(m_browse, &QPushButton::clicked, this, &OtherSettingsWindow::choosePicture);
    connect(m_confirm, &QPushButton::clicked, this, &OtherSettingsWindow::confirm);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* reminder = new QHBoxLayout;
    reminder->addWidget(m_birthdayReminder);
    reminder->addSpacing(16);
    reminder->addWidget(m_daysLabel);
    reminder->addWidget(m_days);
    reminder->addStretch();

    auto* picture = new QHBoxLayout;
    picture->addWidget(pictureLabel);
    picture->addWidget(m_picture, 1);
    picture->addWidget(m_browse);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_exit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_diaryPassword);
    layout->addWidget(m_exitQuestion);
    layout->addWidget(m_backupQuestion);
    layout->addWidget(m_memoChoice);
    layout->addLayout(reminder);
    layout->addLayout(picture);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The days field keeps its place in the layout while it is hidden, so the window does not jump.
    for (QWidget* w : { static_cast<QWidget*>(m_daysLabel), static_cast<QWidget*>(m_days) }) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    // Runs last, when every widget and the toggled connection exist.
    load();
}

void OtherSettingsWindow::load()
{
    m_confirm->setIcon(ui::buttonIcon(ui::ButtonIcon::Confirm));
    m_exit->setIcon(ui::buttonIcon(ui::ButtonIcon::Dismiss));

    // A table that cannot be read leaves the box unchecked; a damaged field ends the program.
    basicsettings::Failure failure;
    const std::optional<bool> asksForPassword = basicsettings::diaryAsksForPassword(&failure);
    // Only the FieldDamaged kind stops the program; any other failure leaves the box unchecked
    // through value_or(false).
    if (!asksForPassword && failure.kind == basicsettings::Failure::FieldDamaged) {
        ui::messageBox(QStringLiteral("数据文件已损坏，程序将结束。\n基本设置的记事本密码不是文本。"),
            ui::messageflags::Error, QStringLiteral("错误"));
        ui::endProgram(1);
    }
    m_diaryPassword->setChecked(asksForPassword.value_or(false));

    m_exitQuestion->setChecked(datastore::settingIsYes(miscSection, exitQuestionKey, yes));
    m_backupQuestion->setChecked(datastore::settingIsYes(miscSection, backupQuestionKey, yes));
    m_memoChoice->setChecked(datastore::settingIsYes(printSection, memoChoiceKey, yes));

    const bool reminder = datastore::settingIsYes(miscSection, reminderKey, no);
    m_birthdayReminder->setChecked(reminder);
    // Visibility is set here as well because the box starts unchecked: a stored "否" calls
    // setChecked(false) with no change, so no toggled would hide the days.
    m_daysLabel->setVisible(reminder);
    m_days->setVisible(reminder);
    // The field holds the stored days while the reminder is off too: switched on again here, it shows
    // them instead of an empty field that confirming would store.
    m_days->setText(datastore::readSetting(miscSection, reminderDaysKey, QStringLiteral("5")));

    // The fallback path is the same data-directory picture SplashWindow falls back to.
    m_picture->setText(
        datastore::readSetting(miscSection, splashPictureKey, datastore::dataPath(QStringLiteral("背景.jpg"))));
}

void OtherSettingsWindow::choosePicture()
{
    // A cancelled dialog gives no value and leaves the path as it was.
    if (const std::optional<QString> chosen = ui::openFileName(
            QStringLiteral("启动窗口背景图片"), QStringLiteral("图片(*.jpg;*.gif;*.bmp)|*.jpg;*.gif;*.bmp")))
        m_picture->setText(*chosen);
}

bool OtherSettingsWindow::writeDiaryPassword()
{
    basicsettings::Failure failure;
    // On failure the reason that basicsettings gives is shown.
    if (basicsettings::writeDiaryAsksForPassword(m_diaryPassword->isChecked(), &failure))
        return true;
    ui::messageBox(QStringLiteral("设置无法保存：%1").arg(failure.text), ui::messageflags::Error);
    return false;
}

bool OtherSettingsWindow::write(const QString& section, const QString& key, const QString& value)
{
    // Every failed datastore write shows the same message naming kqzt.ini.
    if (datastore::writeSetting(section, key, value))
        return true;
    ui::messageBox(QStringLiteral("设置无法保存：文件 kqzt.ini 不能写入。"), ui::messageflags::Error);
    return false;
}

bool OtherSettingsWindow::confirm()
{
    // The writes stop at the first failure and nothing written before it is undone: if the backup
    // question cannot be stored, the diary flag and the exit question already hold their new
    // values and the window stays open.
    if (!writeDiaryPassword() || !write(miscSection, exitQuestionKey, yesOrNo(m_exitQuestion))
        || !write(miscSection, backupQuestionKey, yesOrNo(m_backupQuestion))
        || !write(printSection, memoChoiceKey, yesOrNo(m_memoChoice)))
        return false;
    // Switched off, the reminder keeps its stored days for the next time it is switched on.
    if (m_birthdayReminder->isChecked()) {
        // The days are stored as typed; with the reminder off they are not written, so a stored
        // "7" is still there when the reminder is next switched on.
        if (!write(miscSection, reminderKey, yes) || !write(miscSection, reminderDaysKey, m_days->text()))
            return false;
    } else if (!write(miscSection, reminderKey, no)) {
        return false;
    }
    // The path is stored as typed, even empty; SplashWindow then falls back to its default
    // picture.
    if (!write(miscSection, splashPictureKey, m_picture->text()))
        return false;
    // The dialog is accepted only once every setting above has been stored.
    accept();
    return true;
}
