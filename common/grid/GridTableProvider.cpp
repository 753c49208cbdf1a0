#include "common/grid/GridTableProvider.h"

#include "common/DateTime.h"
#include "common/records/ValueText.h"
#include "common/text/TextRoutines.h"

#include <QTimer>

using records::FieldType;
using records::Value;
using records::valueText;

namespace {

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
    const QString t = typed.trimmed();
    switch (type) {
    case FieldType::Text:
        return Value(size > 0 ? text::leftText(typed, size) : typed);
    case FieldType::Memo:
        return Value::memo(typed);
    case FieldType::Integer: {
        bool ok = t.isEmpty();
        const qint64 n = t.isEmpty() ? 0 : t.toLongLong(&ok);
        return ok ? std::optional<Value>(Value::integer(n)) : std::nullopt;
    }
    case FieldType::Number: {
        bool ok = t.isEmpty();
        const double d = t.isEmpty() ? 0.0 : t.toDouble(&ok);
        return ok && std::isfinite(d) ? std::optional<Value>(Value::number(d)) : std::nullopt;
    }
    case FieldType::Logical:
        if (t.isEmpty() || t == QStringLiteral("假"))
            return Value::logical(false);
        if (t == QStringLiteral("真"))
            return Value::logical(true);
        return std::nullopt;
    case FieldType::DateTime: {
        const auto d = datetime::toDateTime(t);
        return d ? std::optional<Value>(Value::dateTime(*d)) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

GridTableProvider::GridTableProvider(QObject* parent)
    : QObject(parent)
{
    m_sheet.setRowSource(this);
    connect(&m_sheet, &GridSheet::rowsInserted, this, &GridTableProvider::onRowsInserted);
    connect(&m_sheet, &GridSheet::rowsRemoved, this, &GridTableProvider::onRowsRemoved);
    connect(&m_sheet, &GridSheet::columnsInserted, this, &GridTableProvider::onStructureChanged);
    connect(&m_sheet, &GridSheet::columnsRemoved, this, &GridTableProvider::onStructureChanged);
    connect(&m_sheet, &GridSheet::sheetReplaced, this, &GridTableProvider::onStructureChanged);
}

GridTableProvider::~GridTableProvider()
{
    const QSignalBlocker blocker(&m_sheet);
    m_sheet.setRowSource(nullptr);
}

bool GridTableProvider::setProviderTable(const QString& path, const QString& password)
{
    m_table.close();
    m_path.clear();
    m_password.clear();
    m_fieldNames.clear();
    m_error.clear();
    QString base = path;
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
        if (!m_table.open(m_path, m_password))
            m_error = m_table.errorString();
    }
    load();
    emit tableChanged();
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
    refresh();
}

void GridTableProvider::noteFailure(const QString& reason)
{
    m_error = reason;
    if (m_inTransaction) {
        // The commit fails with it and its caller says so.
        if (m_transactionError.isEmpty())
            m_transactionError = reason;
        return;
    }
    if (m_failureSignalPending)
        return;
    m_failureSignalPending = true;
    QTimer::singleShot(0, this, [this] {
        m_failureSignalPending = false;
        emit writeFailed(m_error);
    });
}

void GridTableProvider::load()
{
    const LoadingGuard guard(m_loading);
    {
        const QSignalBlocker blocker(&m_sheet);
        // The same table read again keeps the widths its columns were given (by a window or by dragging).
        const QStringList previousNames = m_fieldNames;
        std::vector<int> previousWidths;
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
                if (type == FieldType::Bytes) {
                    format.type = grid::PictureDataCell;
                    format.alignment = grid::PictureFitCentred;
                }
                m_columnFormats.push_back(format);
            }
            // The records themselves are read by the sheet, a page at a time, as they are asked for.
            m_sheet.resetSheet(m_table.recordCount(), columns);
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
    const int fields = std::min<int>(columns, int(m_columnFormats.size()));
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < fields; ++c)
            cells[size_t(i) * columns + c].format = m_columnFormats[size_t(c)];
    if (!m_table.isOpen() || !m_table.gotoRecord(firstRow))
        return;
    // One statement of the engine for the page: from the first record on, stopping after the last.
    m_table.findRecord([&](const records::RecordTable& table) {
        const int i = table.recordNumber() - firstRow;
        if (i < 0 || i >= count)
            return true;
        for (int c = 0; c < fields; ++c) {
            GridCell& cell = cells[size_t(i) * columns + c];
            const Value value = table.readField(c + 1);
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
    if (!m_table.gotoRecord(record)) {
        noteFailure(m_table.errorString());
        return false;
    }
    const FieldType type = m_table.fieldType(column);
    bool written = false;
    if (type == FieldType::Bytes) {
        written = m_table.writeField(column, Value(cell.picture));
    } else {
        const auto value = valueFor(type, m_table.fieldSize(m_table.fieldName(column)), cell.text);
        if (!value) {
            noteFailure(QStringLiteral("第 %1 条记录的字段“%2”不能存入“%3”")
                            .arg(record)
                            .arg(m_table.fieldName(column), cell.text));
            return false;
        }
        written = m_table.writeField(column, *value);
    }
    if (!written)
        noteFailure(m_table.errorString());
    return written;
}

bool GridTableProvider::writeCell(int row, int column, GridCell& cell)
{
    if (!m_table.isOpen() || column > m_table.fieldCount())
        return false;
    const bool stored = storeCell(row, column, cell);
    // The cell shows what the record now holds (a cut text, a normalised date, the old value of a refusal).
    if (!m_table.gotoRecord(row))
        return false;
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
    const bool atEnd = firstRow == m_table.recordCount() + 1;
    for (int i = 0; i < count; ++i) {
        if (!m_table.addRecord()) {
            noteFailure(m_table.errorString());
            break;
        }
        const int record = m_table.recordNumber();
        for (int c = 1; c <= std::min(m_table.fieldCount(), m_sheet.sheetColumnCount()); ++c)
            if (m_sheet.cell(firstRow + i, c).hasContent())
                storeCell(record, c, m_sheet.cell(firstRow + i, c));
    }
    // Rows that did not become records go again: the sheet shows what the table holds.
    if (!atEnd || m_table.recordCount() != m_sheet.sheetRowCount())
        load();
}

void GridTableProvider::onRowsRemoved(int firstRow, int count)
{
    if (m_loading || !m_table.isOpen())
        return;
    bool deleted = true;
    for (int r = firstRow; r < firstRow + count && deleted; ++r)
        deleted = !m_table.gotoRecord(r) || m_table.deleteRecords();
    if (!deleted || !m_table.purgeDeletedRecords()) {
        noteFailure(m_table.errorString());
        // The records stay: the sheet shows them again.
        load();
    }
}

void GridTableProvider::onStructureChanged()
{
    if (m_loading || !m_table.isOpen())
        return;
    load();
}
