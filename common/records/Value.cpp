/*
 * Answers two questions about a field type: whether its values live in the memo file (memo texts
 * and bytes), and which Chinese name the type is shown by.
 */
#include "common/records/Value.h"

namespace records {

bool isMemoFileType(FieldType type)
{
    return type == FieldType::Memo || type == FieldType::Bytes;
}

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Null:
        return QStringLiteral("空");
    case FieldType::Text:
        return QStringLiteral("文本");
    case FieldType::Memo:
        return QStringLiteral("备注");
    case FieldType::Integer:
        return QStringLiteral("整数");
    case FieldType::Number:
        return QStringLiteral("数值");
    case FieldType::Logical:
        return QStringLiteral("逻辑");
    case FieldType::DateTime:
        return QStringLiteral("日期时间");
    case FieldType::Bytes:
        return QStringLiteral("字节集");
    }
    // Reached only for a code outside the enum, such as an integer from a foreign table cast to
    // FieldType.
    return QStringLiteral("未知");
}

} // namespace records
