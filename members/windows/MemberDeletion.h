#pragma once

#include "members/logic/MemberListCursor.h"
#include "members/logic/MemberTables.h"

#include <QString>

#include <optional>

// Deleting the member the main window's list selects (the table work is deleteMembersWithCardNumber).

// The member selected in the list: the card number from its card-number column, the name from the column
// after it. Nothing when no row is selected or there is no list.
struct SelectedMember
{
    QString cardNumber;
    QString name;
};
std::optional<SelectedMember> selectedMember(const MemberListCursor* list);

// 删除记录: asks, then deletes the selected member and refreshes the list. With no row selected nothing
// is asked and nothing is deleted (an empty card number would otherwise take every member without one).
void deleteSelectedMember(MemberListCursor* list);
