/*
 * Holds the member record layout as one static table of 32 field definitions, built once on first
 * use. A field's 1-based position is its index in that table plus one. fieldNames copies the names
 * out once, and the lookups by position or by name both use that cached list, so the table order
 * is all that ties positions to names.
 */
#include "common/MemberRecord.h"

namespace member {

const records::FieldDefinitions& fieldDefinitions()
{
    using records::FieldType;
    // The order here is the on-disk field order: 卡号 at index 1 is position 2 and 照片 at index 31 is
    // position 32, which match the constants in the header. The memo and bytes fields declare size
    // 0.
    static const records::FieldDefinitions defs = {
        { QStringLiteral("登记时间"), FieldType::Text, 12 },
        { QStringLiteral("卡号"), FieldType::Text, 20 },
        { QStringLiteral("姓名"), FieldType::Text, 24 },
        { QStringLiteral("性别"), FieldType::Text, 4 },
        { QStringLiteral("出生年月日"), FieldType::Text, 12 },
        { QStringLiteral("民族"), FieldType::Text, 16 },
        { QStringLiteral("国籍"), FieldType::Text, 30 },
        { QStringLiteral("户口所在地"), FieldType::Text, 80 },
        { QStringLiteral("身高"), FieldType::Text, 10 },
        { QStringLiteral("体重"), FieldType::Text, 10 },
        { QStringLiteral("籍贯"), FieldType::Text, 40 },
        { QStringLiteral("健康状况"), FieldType::Text, 20 },
        { QStringLiteral("有无其他病史"), FieldType::Text, 200 },
        { QStringLiteral("工作单位"), FieldType::Text, 120 },
        { QStringLiteral("所学专业"), FieldType::Text, 40 },
        { QStringLiteral("职务"), FieldType::Text, 30 },
        { QStringLiteral("学历"), FieldType::Text, 16 },
        { QStringLiteral("职称"), FieldType::Text, 30 },
        { QStringLiteral("家庭地址"), FieldType::Text, 200 },
        { QStringLiteral("邮政编码"), FieldType::Text, 10 },
        { QStringLiteral("联系电话一"), FieldType::Text, 24 },
        { QStringLiteral("联系电话二"), FieldType::Text, 24 },
        { QStringLiteral("婚姻情况"), FieldType::Text, 16 },
        { QStringLiteral("住房情况"), FieldType::Text, 30 },
        { QStringLiteral("子女情况"), FieldType::Text, 30 },
        { QStringLiteral("私家车"), FieldType::Text, 30 },
        { QStringLiteral("爱好与特长"), FieldType::Text, 200 },
        { QStringLiteral("月收入"), FieldType::Text, 20 },
        { QStringLiteral("年薪"), FieldType::Text, 20 },
        { QStringLiteral("家庭成员"), FieldType::Memo, 0 },
        { QStringLiteral("择偶条件"), FieldType::Memo, 0 },
        { QStringLiteral("照片"), FieldType::Bytes, 0 },
    };
    return defs;
}

const QStringList& fieldNames()
{
    // Filled once, on the first call, from fieldDefinitions, so the names always follow the same
    // order.
    static const QStringList names = [] {
        QStringList n;
        for (const auto& f : fieldDefinitions())
            n << f.name;
        return n;
    }();
    return names;
}

QString fieldName(int position)
{
    // Checks against fieldCount, which matches the 32 entries; fieldName(0) and fieldName(33) give
    // empty text.
    if (position < 1 || position > fieldCount)
        return {};
    return fieldNames().at(position - 1);
}

int fieldPosition(const QString& name)
{
    // indexOf answers -1 for an unknown name, so the +1 makes it 0; fieldPosition("姓名") is 3.
    return int(fieldNames().indexOf(name)) + 1;
}

} // namespace member
