/*
 * Binds a GridSheet to a record table so that the sheet's rows are the table's records and its
 * columns the table's fields. load sizes the sheet and builds a format for each column from the
 * field types, while the sheet, with this object as its row source, pulls record contents through
 * readRows a page at a time and pushes each edited cell back through writeCell. For every row
 * read, m_rows keeps a RowIdentity (record id, replacement count, a hash per field), and
 * gotoRowRecord compares it with the record as it is now before any write. Row insertions and
 * removals in the sheet become added and deleted records, and column changes or a replaced sheet
 * reload everything. Failures reach writeFailed on a later event loop turn, or inside a
 * transaction are kept until the commit.
 */
#include "common/grid/GridTableProvider.h"

#include "common/DateTime.h"
#include "common/records/ValueText.h"
#include "common/text/TextRoutines.h"

#include <QHash>
#include <QTimer>

using records::FieldType;
using records::Value;
using records::valueText;

namespace {

// Sets the flag for its lifetime and on destruction puts back the value it had before, so a nested
// load leaves the flag set until the outermost load ends.
class LoadingGuard
{
public:
    explicit LoadingGuard(bool& flag)
        : m_flag(flag)
        , m_previous(flag)
    {
        m_flag = true;
    }
    ~LoadingGuard() { m_flag = m_previous; }

private:
    bool& m_flag;
    bool m_previous;
};

// Text, memo, bytes and any other type fall to normal input.
int inputTypeOf(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
        return grid::LongIntegerInput;
    case FieldType::Number:
        return grid::DoubleInput;
    case FieldType::Logical:
        return grid::LogicalInput;
    case FieldType::DateTime:
        return grid::DateTimeInput;
    default:
        return grid::NormalInput;
    }
}

// The value to store for a cell's text, nothing when the field's type cannot hold it.
std::optional<Value> valueFor(FieldType type, int size, const QString& typed)
{
    // Only the numeric, logical and date parses use the trimmed text; text and memo fields store
    // the text exactly as typed.
    const QString t = typed.trimmed();
    switch (type) {
    case FieldType::Text:
        // A text longer than its field is refused by the table with a reason naming the field, never cut.
        Q_UNUSED(size);
        return Value(typed);
    case FieldType::Memo:
        return Value::memo(typed);
    case FieldType::Integer: {
        // ok starts true only for an empty text, which stores zero; otherwise toLongLong decides,
        // so " 42 " stores 42 and "4x" stores nothing.
        bool ok = t.isEmpty();
        const qint64 n = t.isEmpty() ? 0 : t.toLongLong(&ok);
        return ok ? std::optional<Value>(Value::integer(n)) : std::nullopt;
    }
    case FieldType::Number: {
        bool ok = t.isEmpty();
        const double d = t.isEmpty() ? 0.0 : t.toDouble(&ok);
        // A result that is not finite is refused just like text that does not parse.
        return ok && std::isfinite(d) ? std::optional<Value>(Value::number(d)) : std::nullopt;
    }
    case FieldType::Logical:
        // An empty text or the false literal stores false and the true literal stores true; any
        // other text cannot be stored.
        if (t.isEmpty() || t == QStringLiteral("假"))
            return Value::logical(false);
        if (t == QStringLiteral("真"))
            return Value::logical(true);
        return std::nullopt;
    case FieldType::DateTime: {
        const auto d = datetime::toDateTime(t);
        return d ? std::optional<Value>(Value::dateTime(*d)) : std::nullopt;
    }
    // Bytes fields never come here, because storeCell writes them directly from the cell's
    // picture.
    default:
        return std::nullopt;
    }
}

} // namespace

GridTableProvider::GridTableProvider(QObject* parent)
    : QObject(parent)
{
    // Insertions and removals map onto record adds and deletes; column changes and a replaced
    // sheet only reload from the table.
    m_sheet.setRowSource(this);
    connect(&m_sheet, &GridSheet::rowsInserted, this, &GridTableProvider::onRowsInserted);
    connect(&m_sheet, &GridSheet::rowsRemoved, this, &GridTableProvider::onRowsRemoved);
    connect(&m_sheet, &GridSheet::columnsInserted, this, &GridTableProvider::onStructureChanged);
    connect(&m_sheet, &GridSheet::columnsRemoved, this, &GridTableProvider::onStructureChanged);
    connect(&m_sheet, &GridSheet::sheetReplaced, this, &GridTableProvider::onStructureChanged);
}

GridTableProvider::~GridTableProvider()
{
    // Blocked so that detaching the source, which empties the sheet's cells, sends no signals to
    // the slots of an object being destroyed.
    const QSignalBlocker blocker(&m_sheet);
    m_sheet.setRowSource(nullptr);
}

bool GridTableProvider::setProviderTable(const QString& path, const QString& password)
{
    // All state is cleared before the open, so a failed open leaves an empty sheet, m_error set
    // and false returned; an empty path only empties the sheet and returns true.
    m_table.close();
    m_path.clear();
    m_password.clear();
    m_fieldNames.clear();
    m_error.clear();
    QString base = path;
    // The suffix is removed without regard to case, so "Orders.EDB" opens "Orders".
    if (base.endsWith(QStringLiteral(".edb"), Qt::CaseInsensitive))
        base.chop(4);
    bool ok = true;
    if (!base.isEmpty()) {
        ok = m_table.open(base, password);
        if (ok) {
            m_path = base;
            m_password = password;
        } else {
            m_error = m_table.errorString();
        }
    }
    load();
    emit tableChanged();
    return ok;
}

void GridTableProvider::refresh()
{
    if (m_table.isOpen()) {
        // Another handler may have written the table meanwhile: reopen to see its records.
        m_table.close();
        // If the reopen fails, load sees a closed table and empties the sheet.
        if (!m_table.open(m_path, m_password))
            m_error = m_table.errorString();
    }
    load();
    emit tableChanged();
}

bool GridTableProvider::checkOutsideChanges()
{
    if (!m_table.isOpen() || m_inTransaction)
        return false;
    // m_seenOutsideChanges is set by load, so after this reload the same count is reported as no
    // change.
    const quint64 changes = m_table.outsideChangeCount();
    if (changes == m_seenOutsideChanges)
        return false;
    load();
    emit tableChanged();
    return true;
}

void GridTableProvider::reloadLater()
{
    // Many requests made in one event loop turn collapse into one queued reload.
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    QTimer::singleShot(0, this, [this] {
        m_reloadPending = false;
        // Checked again when the timer fires, because a transaction may have begun or the table
        // closed in the meantime.
        if (m_inTransaction || !m_table.isOpen())
            return;
        load();
        emit tableChanged();
    });
}

// Hashes are only compared for equality, to notice a changed field; the two seeds keep bytes apart
// from text values.
quint32 GridTableProvider::contentHash(const Value& value)
{
    if (value.isBytes())
        return quint32(qHash(value.bytes(), 1));
    const QString text = valueText(value);
    return quint32(qHash(text, 2));
}

GridTableProvider::RowIdentity GridTableProvider::identityOfCurrent() const
{
    RowIdentity identity;
    identity.record = m_table.recordId();
    identity.replacements = m_table.replacementCount();
    const int fields = m_table.fieldCount();
    identity.fields.reserve(size_t(fields));
    // Fields are numbered from 1, so field c is held at index c - 1.
    for (int c = 1; c <= fields; ++c)
        identity.fields.push_back(contentHash(m_table.readField(c)));
    return identity;
}

bool GridTableProvider::gotoRowRecord(int row, int column)
{
    // Changes made elsewhere are looked for first, so that the checks below see the table as it is now.
    const quint64 changes = m_table.outsideChangeCount();
    const auto it = m_rows.find(row);
    bool same = false;
    if (it == m_rows.end()) {
        // A row nobody read (the sheet asks for every row it shows): nothing was seen that could be stale,
        // unless the table changed since the sheet was read.
        same = changes == m_seenOutsideChanges && m_table.gotoRecord(row);
        if (same)
            m_rows[row] = identityOfCurrent();
    } else if (m_table.gotoRecordId(it->second.record)) {
        const RowIdentity now = identityOfCurrent();
        const bool replaced = now.replacements != it->second.replacements;
        // Writing one column checks only that column, so writing column 3 of a row goes ahead even
        // if another program changed column 2; a replaced record, or a column of 0 or less as used
        // for deletion, must match in every field.
        if (column <= 0 || replaced)
            same = now.fields == it->second.fields;
        else
            same = size_t(column) <= now.fields.size() && size_t(column) <= it->second.fields.size()
                && now.fields[size_t(column) - 1] == it->second.fields[size_t(column) - 1];
        if (same)
            it->second.replacements = now.replacements;
    }
    if (same) {
        // The write goes ahead, but a reload is queued so that the other rows come to show the
        // outside change.
        if (changes != m_seenOutsideChanges)
            reloadLater(); // the rest of the sheet shows what the table holds once this change is written
        return true;
    }
    noteFailure(
        QStringLiteral("第 %1 行的记录已被其他程序修改或删除，这次修改没有写入；表格已重新读取表中的内容。").arg(row));
    reloadLater();
    return false;
}

bool GridTableProvider::beginTransaction()
{
    if (!m_table.isOpen() || !m_table.beginTransaction()) {
        m_error = m_table.isOpen() ? m_table.errorString() : QStringLiteral("表没有打开");
        return false;
    }
    m_inTransaction = true;
    m_transactionError.clear();
    return true;
}

bool GridTableProvider::commitTransaction()
{
    // The flag is cleared first so every path ends the transaction state; if a failure was noted
    // during the transaction, that first reason is returned and the table commit is not attempted.
    m_inTransaction = false;
    if (!m_transactionError.isEmpty()) {
        m_error = m_transactionError;
        return false;
    }
    if (m_table.commitTransaction())
        return true;
    m_error = m_table.errorString();
    return false;
}

void GridTableProvider::rollbackTransaction()
{
    m_inTransaction = false;
    m_table.rollbackTransaction();
    // The reload shows the sheet what the table holds after the rollback.
    refresh();
}

void GridTableProvider::noteFailure(const QString& reason)
{
    m_error = reason;
    // Later failures in the same transaction still update m_error, but the commit reports the
    // first one.
    if (m_inTransaction) {
        // The commit fails with it and its caller says so.
        if (m_transactionError.isEmpty())
            m_transactionError = reason;
        return;
    }
    if (m_failureSignalPending)
        return;
    // Only one signal is queued per event loop turn, and it carries m_error as it stands when it
    // fires, that is, the latest reason.
    m_failureSignalPending = true;
    QTimer::singleShot(0, this, [this] {
        m_failureSignalPending = false;
        emit writeFailed(m_error);
    });
}

void GridTableProvider::load()
{
    // The guard lasts past the emits at the end, so onStructureChanged, called for sheetReplaced,
    // returns at once instead of loading again.
    const LoadingGuard guard(m_loading);
    m_rows.clear();
    // Everything the sheet shows from now on is checked against this count.
    m_seenOutsideChanges = m_table.isOpen() ? m_table.outsideChangeCount() : 0;
    {
        // The sheet's signals are blocked while it is rebuilt; one sheetReplaced and one
        // sheetChanged are sent after.
        const QSignalBlocker blocker(&m_sheet);
        // The same table read again keeps the widths its columns were given (by a window or by dragging).
        const QStringList previousNames = m_fieldNames;
        std::vector<int> previousWidths;
        // Widths are collected before resetSheet, which replaces the whole sheet.
        for (int c = 1; c <= m_sheet.sheetColumnCount(); ++c)
            previousWidths.push_back(m_sheet.columnWidth(c));
        m_fieldNames.clear();
        m_columnFormats.clear();
        if (!m_table.isOpen()) {
            m_sheet.resetSheet(0, 0);
        } else {
            const int columns = m_table.fieldCount();
            for (int c = 1; c <= columns; ++c) {
                m_fieldNames.append(m_table.fieldName(c));
                const FieldType type = m_table.fieldType(c);
                GridCellFormat format;
                format.inputType = inputTypeOf(type);
                // Byte fields show as pictures fitted and centred.
                if (type == FieldType::Bytes) {
                    format.type = grid::PictureDataCell;
                    format.alignment = grid::PictureFitCentred;
                }
                m_columnFormats.push_back(format);
            }
            // The records themselves are read by the sheet, a page at a time, as they are asked for.
            m_sheet.resetSheet(m_table.recordCount(), columns);
            // Widths are kept only when the same field names come in the same order.
            if (m_fieldNames == previousNames && int(previousWidths.size()) == columns)
                for (int c = 1; c <= columns; ++c)
                    m_sheet.setColumnWidth(c, 1, previousWidths[size_t(c) - 1]);
        }
    }
    emit m_sheet.sheetReplaced();
    emit m_sheet.sheetChanged();
}

void GridTableProvider::readRows(int firstRow, int count, int columns, std::vector<GridCell>& cells)
{
    // cells holds the page row by row, count rows of columns cells each; every cell gets its
    // column's format even when the table cannot be positioned, so rows with no record show
    // formatted but empty.
    const int fields = std::min<int>(columns, int(m_columnFormats.size()));
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < fields; ++c)
            cells[size_t(i) * columns + c].format = m_columnFormats[size_t(c)];
    if (!m_table.isOpen() || !m_table.gotoRecord(firstRow))
        return;
    // One statement of the engine for the page: from the first record on, stopping after the last.
    m_table.findRecord([&](const records::RecordTable& table) {
        const int i = table.recordNumber() - firstRow;
        // Returning true ends the scan, so a record outside the page also stops it.
        if (i < 0 || i >= count)
            return true;
        RowIdentity& identity = m_rows[firstRow + i];
        identity.record = table.recordId();
        identity.replacements = m_table.replacementCount();
        identity.fields.assign(size_t(table.fieldCount()), 0);
        for (int c = 0; c < table.fieldCount(); ++c) {
            const Value value = table.readField(c + 1);
            identity.fields[size_t(c)] = contentHash(value);
            // Fields beyond the sheet's columns are still hashed into the identity but not shown.
            if (c >= fields)
                continue;
            GridCell& cell = cells[size_t(i) * columns + c];
            if (value.isBytes())
                cell.picture = value.bytes();
            else
                cell.text = valueText(value);
        }
        return i + 1 >= count;
    });
}

bool GridTableProvider::storeCell(int record, int column, const GridCell& cell)
{
    // gotoRowRecord leaves the table on the row's record and guarantees an m_rows entry for it.
    if (!gotoRowRecord(record, column))
        return false;
    const FieldType type = m_table.fieldType(column);
    bool written = false;
    if (type == FieldType::Bytes) {
        written = m_table.writeField(column, Value(cell.picture));
    } else {
        const auto value = valueFor(type, m_table.fieldSize(m_table.fieldName(column)), cell.text);
        if (!value) {
            // Text that the field type cannot hold, such as "abc" for an integer field, is refused
            // with a reason naming the record and field, and nothing is written.
            noteFailure(QStringLiteral("第 %1 条记录的字段“%2”不能存入“%3”")
                            .arg(record)
                            .arg(m_table.fieldName(column), cell.text));
            return false;
        }
        written = m_table.writeField(column, *value);
    }
    if (!written)
        noteFailure(m_table.errorString());
    // The row now shows what the record holds.
    if (m_table.gotoRecordId(m_rows[record].record))
        m_rows[record] = identityOfCurrent();
    return written;
}

bool GridTableProvider::writeCell(int row, int column, GridCell& cell)
{
    // A column beyond the table's fields is refused without any failure being noted.
    if (!m_table.isOpen() || column > m_table.fieldCount())
        return false;
    const bool stored = storeCell(row, column, cell);
    // The cell shows what the record now holds (a normalised date, the old value of a refusal). A row whose
    // record went elsewhere keeps its text until the sheet is read again.
    const auto it = m_rows.find(row);
    if (it == m_rows.end() || !m_table.gotoRecordId(it->second.record))
        return stored;
    const Value value = m_table.readField(column);
    if (value.isBytes())
        cell.picture = value.bytes();
    else
        cell.text = valueText(value);
    return stored;
}

void GridTableProvider::onRowsInserted(int firstRow, int count)
{
    if (m_loading || !m_table.isOpen())
        return;
    // Counted after the insertion: with 10 rows, inserting 2 at the end gives 12 rows and firstRow
    // 11, which equals 12 - 2 + 1.
    const bool atEnd = firstRow == m_sheet.sheetRowCount() - count + 1;
    if (!atEnd) {
        // Rows shown below the new ones move down with them.
        std::unordered_map<int, RowIdentity> moved;
        for (auto& [row, identity] : m_rows)
            moved.emplace(row >= firstRow ? row + count : row, std::move(identity));
        m_rows = std::move(moved);
    }
    for (int i = 0; i < count; ++i) {
        if (!m_table.addRecord()) {
            noteFailure(m_table.errorString());
            break;
        }
        const int row = firstRow + i;
        m_rows[row] = identityOfCurrent();
        // Inserted rows that already carry content, as pasted rows do, have each filled cell
        // written into the new record.
        for (int c = 1; c <= std::min(m_table.fieldCount(), m_sheet.sheetColumnCount()); ++c)
            if (m_sheet.cell(row, c).hasContent())
                storeCell(row, c, m_sheet.cell(row, c));
    }
    // Rows that did not become records go again, and rows inserted above the end show where their records
    // are: the sheet shows what the table holds.
    if (!atEnd || m_table.recordCount() != m_sheet.sheetRowCount())
        load();
}

void GridTableProvider::onRowsRemoved(int firstRow, int count)
{
    if (m_loading || !m_table.isOpen())
        return;
    // The rows go whole or not at all.
    const bool own = !m_inTransaction && m_table.beginTransaction();
    bool deleted = true;
    for (int r = firstRow; r < firstRow + count && deleted; ++r)
        deleted = gotoRowRecord(r, 0) && (m_table.deleteRecords() || (noteFailure(m_table.errorString()), false));
    if (deleted && !m_table.purgeDeletedRecords()) {
        noteFailure(m_table.errorString());
        deleted = false;
    }
    if (own && deleted && !m_table.commitTransaction()) {
        noteFailure(m_table.errorString());
        deleted = false;
    }
    // Without its own transaction, records deleted before the failure are not restored here.
    if (!deleted) {
        if (own)
            m_table.rollbackTransaction();
        // The records stay: the sheet shows them again.
        load();
        return;
    }
    // Identities below the removed rows move up: removing rows 3 and 4 turns row 7 into row 5.
    std::unordered_map<int, RowIdentity> moved;
    for (auto& [row, identity] : m_rows) {
        if (row < firstRow)
            moved.emplace(row, std::move(identity));
        else if (row >= firstRow + count)
            moved.emplace(row - count, std::move(identity));
    }
    m_rows = std::move(moved);
}

void GridTableProvider::onStructureChanged()
{
    if (m_loading || !m_table.isOpen())
        return;
    load();
}
