#include "common/records/RecordTable.h"

#include "common/records/RecordTableBulk.h"
#include "common/text/Gb18030.h"

#include <algorithm>
#include <numeric>

namespace records {

namespace {

// Orders sort keys: null keys first, then numbers by value, then texts by their GB18030 bytes (so
// Chinese texts come in the order of the GBK code page, by pronunciation for the common characters).
// The collation "gb18030" gives the same order inside SQLite.
struct KeyedRecord
{
    qint64 rid;
    int kind; // 0 null, 1 number, 2 text, 3 bytes
    double number;
    QByteArray bytes;
};

bool keyLess(const KeyedRecord& a, const KeyedRecord& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.kind == 1)
        return a.number < b.number;
    return a.bytes < b.bytes;
}

KeyedRecord makeKey(qint64 rid, const Value& v)
{
    KeyedRecord k { rid, 0, 0, {} };
    if (v.isNumeric()) {
        k.kind = 1;
        k.number = v.number();
    } else if (v.type() == FieldType::Logical) {
        k.kind = 1;
        k.number = v.logical() ? 1 : 0;
    } else if (v.isText()) {
        k.kind = 2;
        k.bytes = gb18030::encode(v.text());
    } else if (v.isBytes()) {
        k.kind = 3;
        k.bytes = v.bytes();
    }
    return k;
}

// The SQL of the value a blank field of `type` reads as.
QString blankSql(FieldType type)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return QStringLiteral("''");
    case FieldType::Bytes:
        return QStringLiteral("x''");
    default:
        return QStringLiteral("0");
    }
}

} // namespace

bool RecordTable::sortTableByKey(const QString& targetPath, const SortKey& key, bool descending)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    if (samePath(targetPath, d->path))
        return d->fail(QStringLiteral("不能把表排序到它自己"));
    const int saved = d->pos;
    std::vector<KeyedRecord> keys;
    keys.reserve(d->rids.size());
    if (!d->scan(*this, {}, 1, [&] {
            keys.push_back(makeKey(d->rids[d->pos - 1], key(*this)));
            return true;
        })) {
        d->pos = saved;
        return false;
    }
    d->pos = saved;
    if (descending)
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return keyLess(b, a); });
    else
        std::stable_sort(keys.begin(), keys.end(), keyLess);
    QVector<qint64> order;
    order.reserve(int(keys.size()));
    for (const auto& k : keys)
        order << k.rid;
    QVector<int> positions(d->fields.size());
    std::iota(positions.begin(), positions.end(), 1);
    Selection selection;
    selection.listed = &order;
    return writeSelection(d.get(), targetPath, positions, selection);
}

bool RecordTable::sortTableByField(const QString& targetPath, const QString& fieldName)
{
    const int p = fieldPosition(fieldName);
    if (!p)
        return d->fail(QStringLiteral("没有字段“%1”").arg(fieldName));
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    if (samePath(targetPath, d->path))
        return d->fail(QStringLiteral("不能把表排序到它自己"));
    // The order of sortTableByKey with the field's value as the key: SQLite orders numbers before texts
    // before bytes, texts by the collation, and a blank field reads as its type's blank value.
    QVector<int> positions(d->fields.size());
    std::iota(positions.begin(), positions.end(), 1);
    Selection selection;
    selection.orderBy = QStringLiteral("coalesce(%1, %2) COLLATE gb18030, r.rid")
                            .arg(d->columnRef(p), blankSql(d->fields[p - 1].type));
    selection.orderUsesMemo = isMemoFileType(d->fields[p - 1].type);
    return writeSelection(d.get(), targetPath, positions, selection);
}

} // namespace records
