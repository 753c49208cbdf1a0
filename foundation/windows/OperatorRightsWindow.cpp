/*
 * Builds the rights dialog, which keeps a pending permission code in m_chosenCode, apart from the
 * store. A radio click changes only that pending code, showSelectedLevel loads a stored code into
 * both the radios and the pending code, and saveLevel writes the pending code for the current row.
 * create() must follow construction: it fills the list and selects row 0 before connecting the
 * selection handler, so the administrator's stored code is never read. checkLevel sets the radios
 * without emitting clicked, which is why its callers set m_chosenCode themselves.
 */
#include "foundation/windows/OperatorRightsWindow.h"

#include "common/ui/ButtonIcons.h"
#include "common/ui/MessageBox.h"
#include "foundation/windows/OperatorWindowSupport.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString infoTitle = QStringLiteral("提示信息：");

} // namespace

OperatorRightsWindow::OperatorRightsWindow(QWidget* parent)
    : QDialog(parent)
    , m_chosenCode(operators::allOperations)
{
    setObjectName(QStringLiteral("OperatorRightsWindow"));
    setWindowTitle(QStringLiteral("系统操作员管理窗口"));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("列表框1"));
    m_list->setMinimumSize(150, 180);

    auto* group = new QGroupBox(QStringLiteral("选择权限"), this);
    group->setObjectName(QStringLiteral("分组框1"));
    m_all = new QRadioButton(QStringLiteral("全部操作"), group);
    m_all->setObjectName(QStringLiteral("单选框3"));
    m_allButChanges = new QRadioButton(QStringLiteral("除录入、修改、删除外的所有操作"), group);
    m_allButChanges->setObjectName(QStringLiteral("单选框2"));
    m_browseOnly = new QRadioButton(QStringLiteral("只允许浏览当前在职职工资料"), group);
    m_browseOnly->setObjectName(QStringLiteral("单选框1"));
    // Checked to agree with m_chosenCode's starting value. The three buttons share the group box
    // as parent, so as auto-exclusive radio buttons only one of them is checked at a time.
    m_all->setChecked(true);
    auto* levels = new QVBoxLayout(group);
    levels->addWidget(m_all);
    levels->addWidget(m_allButChanges);
    levels->addWidget(m_browseOnly);

    m_save = new QPushButton(QStringLiteral("确认设置"), this);
    m_save->setObjectName(QStringLiteral("超级按钮1"));
    m_exit = new QPushButton(QStringLiteral("退 出"), this);
    m_exit->setObjectName(QStringLiteral("超级按钮2"));
    for (QPushButton* button : { m_save, m_exit })
        button->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_exit);

    auto* right = new QVBoxLayout;
    right->addWidget(group);
    right->addStretch();
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(m_list, 1);
    layout->addLayout(right);
    setFixedSize(sizeHint());

    // Clicking a level only chooses it; nothing is stored before 确认设置.
    connect(m_all, &QRadioButton::clicked, this, [this] { m_chosenCode = operators::allOperations; });
    connect(m_allButChanges, &QRadioButton::clicked, this, [this] { m_chosenCode = operators::allButMemberChanges; });
    connect(m_browseOnly, &QRadioButton::clicked, this, [this] { m_chosenCode = operators::browseOnly; });
    connect(m_save, &QPushButton::clicked, this, &OperatorRightsWindow::saveLevel);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

bool OperatorRightsWindow::create()
{
    m_save->setIcon(ui::buttonIcon(ui::ButtonIcon::Confirm));
    m_exit->setIcon(ui::buttonIcon(ui::ButtonIcon::Exit));
    if (!operators::fillOperatorList(m_list))
        return false;
    // Selecting the administrator on opening shows the level the design checks; his stored code is not read.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    // The pending code is reset to agree with the administrator now selected, whatever was chosen
    // before. The connection below uses Qt::UniqueConnection, so calling create() again does not
    // make the handler run twice.
    m_chosenCode = operators::allOperations;
    // Only a selection made from now on reads the stored level.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &OperatorRightsWindow::showSelectedLevel,
        Qt::UniqueConnection);
    return true;
}

void OperatorRightsWindow::showSelectedLevel()
{
    // itemSelectionChanged also fires when the selection is cleared, leaving a current item that
    // is not selected; that case and an empty list return without reading the store.
    const QListWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    operators::Failure failure;
    // On failure reportFailure shows an error box, or reports damage and asks for the program's
    // end; the radios keep their state.
    const std::optional<QString> code = operators::permissionCode(item->text(), &failure);
    if (!code) {
        operators::reportFailure(failure);
        return;
    }
    // A text that is none of the three codes leaves the choice as it was.
    if (*code == operators::allOperations || *code == operators::allButMemberChanges
        || *code == operators::browseOnly) {
        // checkLevel emits no clicked, so the pending code is set here as well; without it 确认设置
        // would store the previous choice. Example: after a click on 全部操作, selecting an operator
        // stored as browseOnly sets both the radio and m_chosenCode to browseOnly.
        checkLevel(*code);
        m_chosenCode = *code;
    }
}

void OperatorRightsWindow::saveLevel()
{
    const int position = m_list->currentRow();
    // Row 0 also puts the radios and the pending code back to 全部操作, undoing any click made while
    // the administrator was selected.
    if (position == 0) {
        ui::messageBox(QStringLiteral("管理员权限不能修改！"), ui::messageflags::Information, infoTitle);
        m_chosenCode = operators::allOperations;
        checkLevel(m_chosenCode);
        return;
    }
    // No current row: nothing is stored and nothing is said.
    if (position < 0)
        return;
    operators::Failure failure;
    // Stores the pending code, which comes either from the last radio click or from the last level
    // loaded for a selected operator.
    if (!operators::writePermissionCode(m_list->item(position)->text(), m_chosenCode, &failure)) {
        operators::reportFailure(failure);
        return;
    }
    ui::messageBox(QStringLiteral("已经保存设置！"), ui::messageflags::Information, infoTitle);
}

void OperatorRightsWindow::checkLevel(const QString& code)
{
    // Each button is set from the code; checking the matching one unchecks the others through
    // auto-exclusivity, so the radios end up showing a valid code.
    m_all->setChecked(code == operators::allOperations);
    m_allButChanges->setChecked(code == operators::allButMemberChanges);
    m_browseOnly->setChecked(code == operators::browseOnly);
}
