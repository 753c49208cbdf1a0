#pragma once

#include <QString>

#include <optional>

// Deleting members from the member table 数据库 by card number.

// Deletes every member whose 卡号 equals `cardNumber` exactly, in one write: all of them or, on failure,
// none. A card number no member has deletes nothing and succeeds.
bool deleteMembersWithCardNumber(const QString& cardNumber, QString* error = nullptr);

// The member selected in the main window's list: the card number from its card-number column, the name
// from the column after it. Nothing when no row is selected or there is no main window.
struct SelectedMember
{
    QString cardNumber;
    QString name;
};
std::optional<SelectedMember> selectedMember();

// 删除记录: asks, then deletes the selected member and refreshes the list. With no row selected nothing
// is asked and nothing is deleted (an empty card number would otherwise take every member without one).
void deleteSelectedMember();
