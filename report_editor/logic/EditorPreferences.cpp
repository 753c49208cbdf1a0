/*
 * Keeps the editor's grid display options and the last print file in QSettings under the
 * organisation and application names below, opening a fresh QSettings in each call. On reading,
 * each value is taken as text and parsed as a whole number in the DWORD range. A value that is
 * missing, not a number or out of range falls back to the matching member of a default-built
 * GridDisplayOptions. Colours keep their low 24 bits, and flags are true for any non-zero number.
 * Each write syncs at once and returns the resulting settings status.
 */
#include "report_editor/logic/EditorPreferences.h"

#include <QSettings>

const QString EditorPreferences::organisation = QStringLiteral("墨格轩");
const QString EditorPreferences::application = QStringLiteral("用户习惯");

namespace {

// The value names as stored.
const QString gridLineColourName = QStringLiteral("表格线颜色");
const QString backgroundColourName = QStringLiteral("背景颜色");
const QString blockSelectionName = QStringLiteral("允许选择块");
const QString rulersName = QStringLiteral("显示标尺");
const QString emptyGridLinesName = QStringLiteral("显示空表格线");
const QString rowResizeName = QStringLiteral("禁止调整行高");
const QString columnResizeName = QStringLiteral("禁止调整列宽");
const QString pasteExtendName = QStringLiteral("允许粘贴扩展");
const QString printFileName = QStringLiteral("打印文件");

// A DWORD as stored: a whole number from 0 to 0xFFFFFFFF; anything else is unreadable.
qint64 readNumber(const QSettings& settings, const QString& name, qint64 fallback)
{
    const QVariant value = settings.value(name);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    return ok && number >= 0 && number <= 0xFFFFFFFFLL ? number : fallback;
}

int readColour(const QSettings& settings, const QString& name, int fallback)
{
    // Only the low 24 bits are kept, so a stored 0x01FF8000 reads as 0xFF8000; the fallback passes
    // through the same mask.
    return int(readNumber(settings, name, fallback) & 0xFFFFFF);
}

bool readFlag(const QSettings& settings, const QString& name, bool fallback)
{
    // A true fallback becomes 1 and comes back as true, so a missing flag keeps its default.
    return readNumber(settings, name, fallback ? 1 : 0) != 0;
}

} // namespace

GridDisplayOptions EditorPreferences::read()
{
    const QSettings settings(organisation, application);
    // A default-built GridDisplayOptions supplies the default for every value that cannot be read.
    const GridDisplayOptions d;
    GridDisplayOptions p;
    p.gridLineColour = readColour(settings, gridLineColourName, d.gridLineColour);
    p.backgroundColour = readColour(settings, backgroundColourName, d.backgroundColour);
    p.blockSelection = readFlag(settings, blockSelectionName, d.blockSelection);
    p.rulers = readFlag(settings, rulersName, d.rulers);
    p.emptyGridLinesDashed = readFlag(settings, emptyGridLinesName, d.emptyGridLinesDashed);
    p.rowResizeForbidden = readFlag(settings, rowResizeName, d.rowResizeForbidden);
    p.columnResizeForbidden = readFlag(settings, columnResizeName, d.columnResizeForbidden);
    p.pasteMayExtend = readFlag(settings, pasteExtendName, d.pasteMayExtend);
    return p;
}

bool EditorPreferences::write(const GridDisplayOptions& o)
{
    QSettings settings(organisation, application);
    settings.setValue(gridLineColourName, o.gridLineColour);
    settings.setValue(backgroundColourName, o.backgroundColour);
    settings.setValue(blockSelectionName, o.blockSelection ? 1 : 0);
    settings.setValue(rulersName, o.rulers ? 1 : 0);
    settings.setValue(emptyGridLinesName, o.emptyGridLinesDashed ? 1 : 0);
    settings.setValue(rowResizeName, o.rowResizeForbidden ? 1 : 0);
    settings.setValue(columnResizeName, o.columnResizeForbidden ? 1 : 0);
    settings.setValue(pasteExtendName, o.pasteMayExtend ? 1 : 0);
    // Syncing here makes a failed write show in status() now, rather than only when the QSettings
    // object is destroyed.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString EditorPreferences::readPrintFile()
{
    const QSettings settings(organisation, application);
    return settings.value(printFileName).toString();
}

bool EditorPreferences::writePrintFile(const QString& path)
{
    QSettings settings(organisation, application);
    // The print file is stored as plain text beside the eight numbers; read() never looks at it.
    settings.setValue(printFileName, path);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
