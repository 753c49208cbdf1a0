/*
 * A small dialog that chooses which memo rows the member card prints. Its two boxes start from the
 * stored print choices. 确 定 writes both choices back as 是 or 否, closes the dialog and outputs the
 * card; a failed write keeps the dialog open and shows an error.
 */
#include "members/windows/CardPrintOptionsWindow.h"

#include "common/ui/MessageBox.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "members/windows/CardPrinting.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The texts stored for a checked and an unchecked box.
const QString yes = QStringLiteral("是");
const QString no = QStringLiteral("否");

} // namespace

CardPrintOptionsWindow::CardPrintOptionsWindow(GridSheet& cardSheet, const QString& cardNumber, QWidget* parent)
    : QDialog(parent)
    , m_cardSheet(cardSheet)
    , m_cardNumber(cardNumber)
{
    using namespace cardprinting;
    setObjectName(QStringLiteral("CardPrintOptionsWindow"));
    setWindowTitle(QStringLiteral("选择要打印的卡片内容"));

    m_familyMembers = new QCheckBox(QStringLiteral("家庭成员"), this);
    m_familyMembers->setObjectName(QStringLiteral("选择框1"));
    m_familyMembers->setChecked(datastore::settingIsYes(printChoiceSection, familyMembersKey, yes));
    m_partnerWishes = new QCheckBox(QStringLiteral("择偶条件"), this);
    m_partnerWishes->setObjectName(QStringLiteral("选择框2"));
    m_partnerWishes->setChecked(datastore::settingIsYes(printChoiceSection, partnerWishesKey, yes));
    m_confirm = new QPushButton(QStringLiteral("确 定"), this);
    m_confirm->setObjectName(QStringLiteral("按钮1"));
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &CardPrintOptionsWindow::confirm);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_familyMembers);
    boxes->addWidget(m_partnerWishes);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(m_confirm, 0, Qt::AlignHCenter);
}

void CardPrintOptionsWindow::confirm()
{
    using namespace cardprinting;
    // The second setting is written only when the first one was.
    const bool written
        = datastore::writeSetting(printChoiceSection, familyMembersKey, m_familyMembers->isChecked() ? yes : no)
        && datastore::writeSetting(printChoiceSection, partnerWishesKey, m_partnerWishes->isChecked() ? yes : no);
    if (!written) {
        ui::messageBox(QStringLiteral("不能写入设置文件 kqzt.ini。"), ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }
    // Close first: the preview then stands over the card window, not over this small one.
    accept();
    // printMemberCard sets cardOutputMode before opening this dialog; anything but 打印 gives a
    // preview. The card is then filled from the settings just written.
    outputMemberCard(
        m_cardSheet, m_cardNumber, programState().cardOutputMode != QStringLiteral("打印"), parentWidget());
}
