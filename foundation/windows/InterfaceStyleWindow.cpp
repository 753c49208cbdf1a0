/*
 * Builds the style dialog's four groups of controls, fills them from the stored settings through
 * load, and on save writes them back key by key through write, which reports a failed write and
 * stops the save. The theme and menu-scheme radio buttons carry their stored codes as button-group
 * ids, so a checked id is written as its decimal text. The colour pickers and toolbar check boxes
 * sit in lists whose order matches colourKeys and toolbarKeys, and the loops rely on that by
 * index. Only a save whose every write succeeds asks the host to apply the style and closes the
 * dialog.
 */
#include "foundation/windows/InterfaceStyleWindow.h"

#include "foundation/logic/MainWindowHost.h"

#include "common/grid/GridTypes.h"
#include "common/text/TextRoutines.h"
#include "common/ui/MessageBox.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/SettingsKeys.h"
#include "foundation/windows/ColourPicker.h"
#include "foundation/windows/InterfaceStyle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using namespace settingskeys;
const QString& themeKey = visualThemeKey;

// Each colour with the default the main window shows while its key is missing: black text on white.
struct ColourKey
{
    QString key;
    QString caption;
    QString defaultValue;
};
// Five entries, kept in step by index with m_colours in the constructor, load and save; each
// caption serves both as the picker's caption and as its label's text.
const ColourKey colourKeys[] = {
    { QStringLiteral("树型框文本"), QStringLiteral("树型框文本颜色"), QStringLiteral("0") },
    { QStringLiteral("树型框背景"), QStringLiteral("树型框背景颜色"), QStringLiteral("16777215") },
    { QStringLiteral("列表框文本"), QStringLiteral("列表框文本颜色"), QStringLiteral("0") },
    { QStringLiteral("列表框背景"), QStringLiteral("列表框背景颜色"), QStringLiteral("16777215") },
    { QStringLiteral("超级查询背景"), QStringLiteral("超级查询背景色"), QStringLiteral("16777215") },
};

// Checks the button of `code` alone; a code without a button leaves the group with none checked.
void checkCode(QButtonGroup* group, int code)
{
    // Exclusivity is lifted while the checks are set because an exclusive group refuses to uncheck
    // its checked button, so a code with no button could not clear the group.
    group->setExclusive(false);
    const QList<QAbstractButton*> buttons = group->buttons();
    for (QAbstractButton* button : buttons)
        button->setChecked(group->id(button) == code);
    group->setExclusive(true);
}

int storedCode(const QString& key, const QString& defaultValue)
{
    // Only the exact texts of the codes select a button; anything else selects none.
    const QString stored = datastore::readSetting(miscSection, key, defaultValue);
    bool ok = false;
    const int code = stored.toInt(&ok);
    // Comparing the text with the number's own decimal form rejects texts that toInt still
    // accepts: "02" gives 2 but differs from "2", so -1 comes back and no button is checked.
    return ok && QString::number(code) == stored ? code : -1;
}

// The caption doubles as the object name; the group id is the code that load checks and save
// stores.
QRadioButton* radio(const QString& name, QButtonGroup* group, int code, QWidget* parent)
{
    auto* button = new QRadioButton(name, parent);
    button->setObjectName(name);
    group->addButton(button, code);
    return button;
}

} // namespace

InterfaceStyleWindow::InterfaceStyleWindow(MainWindowHost* host, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("InterfaceStyleWindow"));
    setWindowTitle(QStringLiteral("界面风格设置"));

    auto* themeBox = new QGroupBox(QStringLiteral("窗口组件XP风格设置"), this);
    m_themes = new QButtonGroup(this);
    auto* themeLayout = new QVBoxLayout(themeBox);
    const QString themeNames[] = { QStringLiteral("无风格"), QStringLiteral("蓝色风格"), QStringLiteral("绿色风格"),
        QStringLiteral("银色风格") };
    // Codes 0 to 3 match the VisualTheme values, in the order of themeNames.
    for (int code = 0; code < 4; ++code)
        themeLayout->addWidget(radio(themeNames[code], m_themes, code, themeBox));
    themeLayout->addStretch();

    auto* menuBox = new QGroupBox(QStringLiteral("菜单配色方案"), this);
    m_menuSchemes = new QButtonGroup(this);
    auto* menuLayout = new QGridLayout(menuBox);
    const QString schemeNames[] = { QStringLiteral("蓝色"), QStringLiteral("灰色"), QStringLiteral("雅绿"),
        QStringLiteral("粉红"), QStringLiteral("青春"), QStringLiteral("古朴") };
    for (int i = 0; i < 6; ++i)
        menuLayout->addWidget(radio(schemeNames[i], m_menuSchemes, i + 1, menuBox), i % 3, i / 3);
    // Row 3 holds no button; its stretch keeps the three rows at the top of the box.
    menuLayout->setRowStretch(3, 1);

    auto* colourBox = new QGroupBox(QStringLiteral("主窗口配色方案"), this);
    auto* colourLayout = new QGridLayout(colourBox);
    for (int i = 0; i < 5; ++i) {
        auto* picker = new ColourPicker(colourKeys[i].caption, colourBox);
        picker->setObjectName(QStringLiteral("颜色选择器%1").arg(i + 1));
        auto* label = new QLabel(colourKeys[i].caption, colourBox);
        label->setBuddy(picker);
        colourLayout->addWidget(label, i, 0);
        colourLayout->addWidget(picker, i, 1);
        m_colours.append(picker);
    }

    auto* toolbarBox = new QGroupBox(QStringLiteral("工具条显示设置(选择要显示在主窗口中的工具条按钮)"), this);
    auto* toolbarLayout = new QGridLayout(toolbarBox);
    int position = 0;
    for (const interfacestyle::ToolbarKey& key : interfacestyle::toolbarKeys()) {
        auto* box = new QCheckBox(key.caption, toolbarBox);
        box->setObjectName(key.caption);
        // Seven boxes to a row: the 19 keys fill rows 0 and 1 and put five in row 2, position 18
        // landing at row 2, column 4.
        toolbarLayout->addWidget(box, position / 7, position % 7);
        m_toolbarBoxes.append(box);
        ++position;
    }

    m_save = new QPushButton(QStringLiteral("&S.保存"), this);
    m_save->setObjectName(QStringLiteral("按钮1"));
    m_exit = new QPushButton(QStringLiteral("&Q.退出"), this);
    m_exit->setObjectName(QStringLiteral("按钮2"));
    // With auto-default off, neither button becomes the default through holding focus, so Enter
    // does not save or close the dialog by itself.
    m_save->setAutoDefault(false);
    m_exit->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &InterfaceStyleWindow::save);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(themeBox);
    top->addWidget(menuBox);
    top->addWidget(colourBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(toolbarBox);
    layout->addLayout(buttons);

    // load needs every control above to exist, since it fills them by group and by list index.
    load();
}

void InterfaceStyleWindow::load()
{
    // The defaults 0 and 1 are the no-theme code and the first scheme, used when the key is
    // missing.
    checkCode(m_themes, storedCode(themeKey, QStringLiteral("0")));
    checkCode(m_menuSchemes, storedCode(menuSchemeKey, QStringLiteral("1")));
    // A missing key opens with the colour the main window shows for it, so that saving without a change
    // keeps the white backgrounds instead of turning them black.
    for (int i = 0; i < 5; ++i)
        m_colours[i]->setColour(interfacestyle::colourNumber(
            datastore::readSetting(colourSection, colourKeys[i].key, colourKeys[i].defaultValue)));
    // A box's object name is its 工具条显示 key; a missing key counts as 否, so that box starts
    // unchecked.
    for (QCheckBox* box : std::as_const(m_toolbarBoxes))
        box->setChecked(datastore::settingIsYes(toolbarSection, box->objectName(), QStringLiteral("否")));
}

bool InterfaceStyleWindow::write(const QString& section, const QString& key, const QString& value)
{
    if (datastore::writeSetting(section, key, value))
        return true;
    ui::messageBox(QStringLiteral("设置无法保存：文件 kqzt.ini 不能写入。"), ui::messageflags::Error);
    return false;
}

bool InterfaceStyleWindow::save()
{
    // With no button of a group checked (an unknown stored code) the stored value stays.
    if (m_themes->checkedId() >= 0 && !write(miscSection, themeKey, QString::number(m_themes->checkedId())))
        return false;
    if (m_menuSchemes->checkedId() >= 0
        && !write(miscSection, menuSchemeKey, QString::number(m_menuSchemes->checkedId())))
        return false;
    for (int i = 0; i < 5; ++i) {
        // Every colour is written on each save, changed or not, as the text of the picker's
        // colour.
        if (!write(colourSection, colourKeys[i].key, text::toText(m_colours[i]->colour())))
            return false;
    }
    // The boxes before the one that is too many are stored already; the window stays open.
    int shown = 0;
    for (QCheckBox* box : std::as_const(m_toolbarBoxes)) {
        // Only checked boxes raise the count, and the short-circuit keeps unchecked boxes from
        // tripping it; with 15 checked, the fifteenth checked box stops the save after everything
        // before it was written.
        if (box->isChecked() && ++shown > interfacestyle::maximumShownToolbarButtons) {
            ui::messageBox(QStringLiteral("工具条按钮的显示个数最多不能超过14个！"));
            return false;
        }
        if (!write(toolbarSection, box->objectName(), box->isChecked() ? QStringLiteral("是") : QStringLiteral("否")))
            return false;
    }
    // The style is applied only after all writes have succeeded, so the host reads the new
    // settings.
    if (m_host)
        m_host->applyInterfaceStyle();
    ui::messageBox(QStringLiteral("保存完毕！"));
    // The dialog closes only once the 保存完毕 message has been dismissed.
    accept();
    return true;
}
