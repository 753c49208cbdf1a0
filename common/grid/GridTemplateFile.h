#pragma once

#include <QByteArray>
#include <QString>

class GridSheet;
class QIODevice;

// The template file `.grd`: a whole sheet with its formats, merges, sizes, headers and print settings.
//
// Layout: the 8-byte magic "MDGRID\r\n", the format version (32-bit big endian), the payload length
// (64-bit big endian), the SHA-256 of the payload, then the payload: a CBOR map (see the .cpp). Pictures
// are kept as their bytes. The same bytes are a sheet's `sheetData`.
class GridTemplateFile
{
public:
    static constexpr int MinimumVersion = 1;
    static constexpr int CurrentVersion = 1;
    // Generous limits that a crafted file cannot exceed to make us allocate without end.
    static constexpr int MaximumRows = 1000000;
    static constexpr int MaximumColumns = 10000;
    static constexpr qint64 MaximumCells = 20000000;

    static QByteArray encode(const GridSheet& sheet);
    // Reads `data` into `sheet`; on failure the sheet is left as it was and `error` says why.
    static bool decode(const QByteArray& data, GridSheet& sheet, QString* error = nullptr);

    // Writes through a temporary file, so a failed save never leaves half a file.
    static bool save(const GridSheet& sheet, const QString& path, QString* error = nullptr);
    static bool save(const GridSheet& sheet, QIODevice& device, QString* error = nullptr);
    static bool load(GridSheet& sheet, const QString& path, QString* error = nullptr);
};

// The names the programs use.
bool saveGridTemplate(const GridSheet& sheet, const QString& path, QString* error = nullptr);
bool loadGridTemplate(GridSheet& sheet, const QString& path, QString* error = nullptr);
