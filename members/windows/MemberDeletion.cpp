/*
 * Finds and deletes the member at the list's current row, after the operator confirms.
 */
#include "members/windows/MemberDeletion.h"

#include "common/ui/BusyCursor.h"
#include "common/ui/MessageBox.h"

std::optional<SelectedMember> selectedMember(const MemberListCursor* list)
{
    if (!list)
        return std::nullopt;
    const int row = list->currentRow();
    // Only a negative row counts as no selection here.
    if (row < 0)
        return std::nullopt;
    return SelectedMember { list->cardNumberAt(row), list->nameAt(row) };
}

void deleteSelectedMember(MemberListCursor* list)
{
    const std::optional<SelectedMember> member = selectedMember(list);
    if (!member) {
        // Only a member the operator chose is deleted, as only a chosen one opens on the card.
        if (list)
            ui::messageBox(QStringLiteral("请先在会员列表中选择一个会员！"), ui::messageflags::Information);
        return;
    }
    if (ui::messageBox(QStringLiteral("您确定要删除卡号为<%1>的会员<%2>吗？").arg(member->cardNumber, member->name),
            ui::messageflags::Question | ui::messageflags::OkCancel)
        != ui::answers::Ok)
        return;
    // The busy cursor lasts until return; it is restored before the failure message so that
    // message is not shown under it.
    ui::BusyCursor busy;
    QString error;
    const bool deleted = deleteMembersWithCardNumber(member->cardNumber, &error);
    // The list is refreshed whether or not the deletion succeeded.
    list->refresh();
    if (!deleted) {
        busy.restore();
        ui::messageBox(QStringLiteral("删除失败：%1").arg(error), ui::messageflags::Error);
    }
}
