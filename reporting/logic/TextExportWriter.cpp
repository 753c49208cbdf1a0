/*
 * Writes a table's records as GB18030 text lines. appendLine builds each line in UTF-8 in one of
 * three layouts. exportTableToText gathers the lines into blocks of about a megabyte, BlockEncoder
 * turns each block into GB18030 in one codec call, and an ExportFile receives the result and is
 * committed only at the end. recordLine builds a single line the same way but encodes it through
 * the program's own GB18030 routine. A failed write ends the pass through the callback's return
 * value, and a cancel leaves the target as it was.
 */
#include "reporting/logic/TextExportWriter.h"

#include "common/export/ExportFile.h"
#include "common/records/RecordTable.h"
#include "common/records/SqlFunctions.h"
#include "common/text/Gb18030.h"

#include <unicode/ucnv.h>

#include <vector>

namespace textexport {

namespace {

// Only reached with a non-empty separator, because appendLine checks that first, so no value is
// ever quoted against an empty one.
bool needsQuotes(QByteArrayView value, QByteArrayView separator)
{
    return value.contains(separator) || value.contains('"') || value.contains('\r') || value.contains('\n');
}

// Lines are gathered and encoded in blocks of about this size.
constexpr qsizetype writeBlock = 1 << 20;

// Appends one record's line in UTF-8, CR LF included, to `out`. An empty separator joins the values: there is
// nothing to quote them against.
void appendLine(
    QByteArray& out, const QByteArrayView* values, int count, const Options& options, QByteArrayView separator)
{
    switch (options.mode) {
    case Mode::BlankSeparated:
        for (int i = 0; i < count; ++i) {
            out += values[i];
            out += "    ";
        }
        break;
    case Mode::FixedWidth:
        for (int i = 0; i < count; ++i) {
            qint64 length = 0;
            // Going by its use here, gb18030Prefix gives how many of the value's UTF-8 bytes fit
            // in `width` GB18030 bytes without splitting a character, and puts their GB18030
            // length in `length`; spaces make up the rest. With width 5, 张三李 keeps 张三 (4 bytes)
            // and gets one space.
            out += values[i].first(records::sqlfunctions::gb18030Prefix(values[i], options.width, &length));
            out.append(qsizetype(options.width - length), ' ');
        }
        break;
    case Mode::Separated:
        for (int i = 0; i < count; ++i) {
            const QByteArrayView v = values[i];
            // Quotes inside a quoted value are doubled: a"b with separator , becomes "a""b". The
            // separator also follows the last value, just before CR LF.
            if (!separator.isEmpty() && needsQuotes(v, separator)) {
                out += '"';
                for (const char c : v) {
                    out += c;
                    if (c == '"')
                        out += '"';
                }
                out += '"';
            } else {
                out += v;
            }
            out += separator;
        }
        break;
    }
    out += "\r\n";
}

// UTF-8 into GB18030, a whole block in one call of the codec.
class BlockEncoder
{
public:
    BlockEncoder()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_utf8 = ucnv_open("UTF-8", &status);
        m_gb = ucnv_open("GB18030", &status);
        // If either converter fails to open, both are closed, so encode refuses every block and
        // the export stops at its first flush.
        if (U_FAILURE(status))
            close();
    }
    ~BlockEncoder() { close(); }
    BlockEncoder(const BlockEncoder&) = delete;
    BlockEncoder& operator=(const BlockEncoder&) = delete;

    // The GB18030 bytes of `utf8`, a block of whole lines.
    bool encode(const QByteArray& utf8, QByteArray* out)
    {
        if (!m_utf8 || !m_gb)
            return false;
        // A character takes at most twice its UTF-8 length in GB18030 (é: 2 bytes, 4 in GB18030).
        out->resize(utf8.size() * 2 + 16);
        char* target = out->data();
        const char* source = utf8.constData();
        UErrorCode status = U_ZERO_ERROR;
        // Flushing and resetting on every call works because each block ends after a whole line;
        // null pivot arguments let ICU use its own pivot buffer.
        ucnv_convertEx(m_gb, m_utf8, &target, out->data() + out->size(), &source, source + utf8.size(), nullptr,
            nullptr, nullptr, nullptr, true, true, &status);
        if (U_FAILURE(status))
            return false;
        out->truncate(target - out->data());
        return true;
    }

private:
    void close()
    {
        if (m_utf8)
            ucnv_close(m_utf8);
        if (m_gb)
            ucnv_close(m_gb);
        m_utf8 = m_gb = nullptr;
    }
    UConverter* m_utf8 = nullptr;
    UConverter* m_gb = nullptr;
};

} // namespace

std::optional<int> parseWidth(const QString& typed)
{
    bool ok = false;
    const int width = typed.trimmed().toInt(&ok);
    // Leading and trailing blanks are ignored: " 12 " gives 12, while "1" or "abc" give nothing.
    if (!ok || width < minimumWidth)
        return std::nullopt;
    return width;
}

QByteArray recordLine(const QStringList& values, const Options& options)
{
    std::vector<QByteArray> utf8;
    utf8.reserve(values.size());
    for (const QString& value : values)
        utf8.push_back(value.toUtf8());
    std::vector<QByteArrayView> views(utf8.begin(), utf8.end());
    QByteArray line;
    appendLine(line, views.data(), int(views.size()), options, options.separator.toUtf8());
    return gb18030::encode(QString::fromUtf8(line));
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
    const QByteArray separator = options.separator.toUtf8();
    BlockEncoder encoder;
    QByteArray block, encoded;
    // The extra room holds the line that carries the block past the threshold before it is
    // flushed.
    block.reserve(writeBlock + 4096);
    bool written = true;
    // Once a step fails, written stays false and later flushes only empty the block; the callback
    // returns written, so a failed write ends the pass.
    const auto flush = [&] {
        written = written && encoder.encode(block, &encoded) && file.write(encoded);
        block.clear();
    };
    int done = 0;
    // One pass of the engine over the stored texts; lines are built in UTF-8 and encoded block by block.
    const bool read = table.readTextRows([&](const QByteArrayView* texts) {
        appendLine(block, texts, fields, options, separator);
        if (block.size() >= writeBlock)
            flush();
        ++done;
        if (progress.setPosition)
            progress.setPosition(done);
        if (progress.cancelled()) {
            result.cancelled = true;
            return false;
        }
        return written;
    });
    if (progress.finish)
        progress.finish();
    if (result.cancelled)
        return result; // the file beside the target is dropped
    // A pass that ended early is reported as a source failure. So is one whose writes went well
    // but that read a different number of records than the count taken before it.
    if (!read || (written && done != count)) {
        result.sourceNotOpened = true;
        result.error = table.errorString();
        return result;
    }
    // The last partial block goes out only when no write failed, and commit then puts the file in
    // place.
    if (written)
        flush();
    if (!written || !file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    result.recordCount = done;
    return result;
}

} // namespace textexport
