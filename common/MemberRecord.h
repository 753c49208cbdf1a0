#pragma once

#include "common/records/RecordTable.h"

#include <QStringList>

// The layout of a member record (the member table 数据库 and its working copies). The order of the
// 32 fields is part of the format: the programs address fields by position as often as by name.
namespace member {

constexpr int fieldCount = 32;
constexpr int cardNumberPosition = 2; // 卡号, the key
constexpr int namePosition = 3; // 姓名
constexpr int sexPosition = 4; // 性别
constexpr int birthDatePosition = 5; // 出生年月日
constexpr int familyMembersPosition = 30; // 家庭成员, memo
constexpr int partnerWishesPosition = 31; // 择偶条件, memo
constexpr int photoPosition = 32; // 照片, bytes

// The 32 stored field names in order.
const QStringList& fieldNames();
// The layout of the shipped member table, with the declared sizes in bytes.
const records::FieldDefinitions& fieldDefinitions();
// Name of field `position` (1-based), empty outside 1..32.
QString fieldName(int position);
// 1-based position of a field name, 0 when it is none.
int fieldPosition(const QString& name);

} // namespace member
