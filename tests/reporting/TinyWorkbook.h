#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

// Workbooks of any size for the import's tests and benchmark, made where no spreadsheet program is at hand.
namespace tinyworkbook {

// A bare BIFF8 workbook of one worksheet "Sheet1" whose cells are all texts (LABEL records), as simple
// writers make them; the exporter's writer (shared strings) is not needed for that.
class TinyBiff8
{
public:
    void add(quint16 type, const QByteArray& data)
    {
        QByteArray head(4, '\0');
        qToLittleEndian<quint16>(type, head.data());
        qToLittleEndian<quint16>(quint16(data.size()), head.data() + 2);
        m_stream += head + data;
    }
    static QByteArray u16(quint16 v)
    {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    }
    static QByteArray u32(quint32 v)
    {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    }
    static QByteArray unicode(const QString& text, bool shortLength)
    {
        QByteArray b = shortLength ? QByteArray(1, char(text.size())) : u16(quint16(text.size()));
        b += char(1); // UTF-16LE characters
        for (QChar c : text)
            b += u16(c.unicode());
        return b;
    }
    static QByteArray bof(quint16 kind)
    {
        return u16(0x0600) + u16(kind) + u16(0x0DBB) + u16(0x07CC) + u32(0) + u32(0x0006);
    }

    // rows[r][c]: the texts of the sheet.
    QByteArray workbook(const QList<QStringList>& rows)
    {
        m_stream.clear();
        add(0x0809, bof(0x0005));
        add(0x0042, u16(1200)); // code page UTF-16
        add(0x0022, u16(0)); // 1900 date system
        // One font and the 16 style XFs plus one cell XF, as readers expect.
        add(0x0031, u16(200) + u16(0) + u16(0x7FFF) + u16(400) + u16(0) + QByteArray(2, '\0') + unicode("Arial", true));
        for (int i = 0; i < 17; ++i)
            add(0x00E0, u16(0) + u16(0) + u16(i < 16 ? 0xFFF5 : 0x0001) + QByteArray(14, '\0'));
        const int boundSheetAt = m_stream.size();
        add(0x0085, u32(0) + u16(0) + unicode(QStringLiteral("Sheet1"), true));
        add(0x000A, {});
        const quint32 sheetStart = quint32(m_stream.size());
        qToLittleEndian(sheetStart, m_stream.data() + boundSheetAt + 4);

        add(0x0809, bof(0x0010));
        const int columns = rows.isEmpty() ? 0 : int(rows[0].size());
        add(0x0200, u32(0) + u32(quint32(rows.size())) + u16(0) + u16(quint16(columns)) + u16(0));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                add(0x0204, u16(quint16(r)) + u16(quint16(c)) + u16(16) + unicode(rows[r][c], false));
        add(0x000A, {});
        return m_stream;
    }

private:
    QByteArray m_stream;
};

// Writes `rows` as that workbook at `path`.
inline bool write(const QString& path, const QList<QStringList>& rows)
{
    gsf_init();
    GError* error = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!sink)
        return false;
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    g_object_unref(sink);
    GsfOutput* stream = gsf_outfile_new_child(ole, "Workbook", FALSE);
    const QByteArray workbookStream = TinyBiff8().workbook(rows);
    const bool written = gsf_output_write(
        stream, size_t(workbookStream.size()), reinterpret_cast<const guint8*>(workbookStream.constData()));
    gsf_output_close(stream);
    g_object_unref(stream);
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    return written;
}

} // namespace tinyworkbook
