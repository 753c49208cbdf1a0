#include "reporting/logic/TextExportWriter.h"

#include "common/export/ExportFile.h"
#include "common/records/RecordTable.h"
#include "common/records/ValueText.h"
#include "common/text/Gb18030.h"
#include "common/text/TextRoutines.h"

namespace textexport {

namespace {

bool needsQuotes(const QString& value, const QString& separator)
{
    return value.contains(separator) || value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\r'))
        || value.contains(QLatin1Char('\n'));
}

// Lines are gathered and written in blocks of about this size.
constexpr qsizetype writeBlock = 1 << 20;

} // namespace

std::optional<int> parseWidth(const QString& typed)
{
    bool ok = false;
    const int width = typed.trimmed().toInt(&ok);
    if (!ok || width < minimumWidth)
        return std::nullopt;
    return width;
}

QByteArray recordLine(const QStringList& values, const Options& options)
{
    QByteArray line;
    switch (options.mode) {
    case Mode::BlankSeparated:
        for (const QString& value : values)
            line += gb18030::encode(value) + QByteArrayLiteral("    ");
        break;
    case Mode::FixedWidth:
        for (const QString& value : values) {
            const QByteArray cut = gb18030::encode(text::leftText(value, options.width));
            line += cut;
            line += QByteArray(options.width - cut.size(), ' ');
        }
        break;
    case Mode::Separated: {
        const QByteArray separator = gb18030::encode(options.separator);
        for (const QString& value : values) {
            if (needsQuotes(value, options.separator)) {
                QString quoted = value;
                quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                line += '"' + gb18030::encode(quoted) + '"';
            } else {
                line += gb18030::encode(value);
            }
            line += separator;
        }
        break;
    }
    }
    line += "\r\n";
    return line;
}

Result exportTableToText(
    const QString& sourceTable, const QString& targetPath, const Options& options, const ExportProgress& progress)
{
    Result result;
    records::RecordTable table;
    if (!table.open(sourceTable)) {
        result.sourceNotOpened = true;
        result.error = table.errorString();
        return result;
    }
    ExportFile file(targetPath);
    if (!file.open()) {
        result.error = file.errorString();
        return result;
    }
    const int fields = table.fieldCount();
    const int count = table.recordCount();
    if (progress.start)
        progress.start(count);
    QByteArray block;
    QStringList values;
    bool written = true;
    int done = 0;
    // One pass of the engine over the records; the test answers false so nothing is counted.
    table.countRecordsWhere([&](const records::RecordTable& t) {
        values.clear();
        for (int f = 1; f <= fields; ++f)
            values << records::valueText(t.readField(f));
        block += recordLine(values, options);
        if (block.size() >= writeBlock) {
            written = written && file.write(block);
            block.clear();
        }
        ++done;
        if (progress.setPosition)
            progress.setPosition(done);
        return false;
    });
    if (progress.finish)
        progress.finish();
    if (done != count) {
        result.sourceNotOpened = true;
        result.error = table.errorString();
        return result;
    }
    if (!written || !file.write(block) || !file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    result.recordCount = done;
    return result;
}

} // namespace textexport
