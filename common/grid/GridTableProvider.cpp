#include "common/grid/GridTableProvider.h"

#include "common/DateTime.h"
#include "common/records/ValueText.h"
#include "common/text/TextRoutines.h"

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
    connect(&m_sheet, &GridSheet::cellEdited, this, &GridTableProvider::onCellEdited);
    connect(&m_sheet, &GridSheet::rowsInserted, this, &GridTableProvider::onRowsInserted);
    connect(&m_sheet, &GridSheet::rowsRemoved, this, &GridTableProvider::onRowsRemoved);
    connect(&m_sheet, &GridSheet::columnsInserted, this, &GridTableProvider::onStructureChanged);
    connect(&m_sheet, &GridSheet::columnsRemoved, this, &GridTableProvider::onStructureChanged);
    connect(&m_sheet, &GridSheet::sheetReplaced, this, &GridTableProvider::onStructureChanged);
}

GridTableProvider::~GridTableProvider() = default;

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
    return m_table.isOpen() && m_table.beginTransaction();
}

bool GridTableProvider::commitTransaction()
{
    if (m_table.commitTransaction())
        return true;
    m_error = m_table.errorString();
    return false;
}

void GridTableProvider::rollbackTransaction()
{
    m_table.rollbackTransaction();
    refresh();
}

void GridTableProvider::load()
{
    const LoadingGuard guard(m_loading);
    {
        const QSignalBlocker blocker(&m_sheet);
        m_fieldNames.clear();
        if (!m_table.isOpen()) {
            m_sheet.resetSheet(0, 0);
        } else {
            const int rows = m_table.recordCount();
            const int columns = m_table.fieldCount();
            m_sheet.resetSheet(rows, columns);
            for (int c = 1; c <= columns; ++c) {
                m_fieldNames.append(m_table.fieldName(c));
                const FieldType type = m_table.fieldType(c);
                const GridRange column { 1, c, rows, 1 };
                m_sheet.setCellInputType(column, inputTypeOf(type));
                if (type == FieldType::Bytes) {
                    m_sheet.setCellType(column, grid::PictureDataCell);
                    m_sheet.setCellAlignment(column, grid::PictureFitCentred);
                }
            }
            // One pass of the engine over all records: reading record by record would ask the table
            // files anew for every field, which costs more than the reading itself on a long table.
            const int saved = m_table.recordNumber();
            m_table.countRecordsWhere([this, columns](const records::RecordTable& table) {
                const int r = table.recordNumber();
                for (int c = 1; c <= columns; ++c) {
                    const Value value = table.readField(c);
                    if (value.isBytes())
                        m_sheet.setCellPicture(r, c, value.bytes());
                    else
                        m_sheet.setCellText(r, c, valueText(value));
                }
                return false;
            });
            m_table.gotoRecord(saved);
        }
    }
    emit m_sheet.sheetReplaced();
    emit m_sheet.sheetChanged();
}

void GridTableProvider::loadCell(int row, int column)
{
    const LoadingGuard guard(m_loading);
    if (!m_table.gotoRecord(row))
        return;
    const Value value = m_table.readField(column);
    if (value.isBytes())
        m_sheet.setCellPicture(row, column, value.bytes());
    else
        m_sheet.setCellText(row, column, valueText(value));
}

bool GridTableProvider::writeCell(int row, int column)
{
    if (!m_table.gotoRecord(row))
        return false;
    const FieldType type = m_table.fieldType(column);
    if (type == FieldType::Bytes)
        return m_table.writeField(column, Value(m_sheet.cellPicture(row, column)));
    const auto value = valueFor(type, m_table.fieldSize(m_table.fieldName(column)), m_sheet.cellText(row, column));
    return value && m_table.writeField(column, *value);
}

void GridTableProvider::onCellEdited(int row, int column)
{
    if (m_loading || !m_table.isOpen() || column > m_table.fieldCount())
        return;
    if (!writeCell(row, column))
        m_error = m_table.errorString();
    // The cell shows what the record now holds (a cut text, a normalised date, the old value of a refusal).
    loadCell(row, column);
}

void GridTableProvider::onRowsInserted(int firstRow, int count)
{
    if (m_loading || !m_table.isOpen())
        return;
    const bool atEnd = firstRow == m_table.recordCount() + 1;
    for (int i = 0; i < count; ++i) {
        if (!m_table.addRecord()) {
            m_error = m_table.errorString();
            break;
        }
        for (int c = 1; c <= std::min(m_table.fieldCount(), m_sheet.sheetColumnCount()); ++c)
            if (m_sheet.cell(firstRow + i, c).hasContent())
                writeCell(m_table.recordNumber(), c);
    }
    if (!atEnd)
        load();
}

void GridTableProvider::onRowsRemoved(int firstRow, int count)
{
    if (m_loading || !m_table.isOpen())
        return;
    for (int r = firstRow; r < firstRow + count; ++r)
        if (m_table.gotoRecord(r))
            m_table.deleteRecords();
    if (!m_table.purgeDeletedRecords())
        m_error = m_table.errorString();
}

void GridTableProvider::onStructureChanged()
{
    if (m_loading || !m_table.isOpen())
        return;
    load();
}
