#pragma once

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Reading back what the print tests sent to a PDF file, with the poppler tools.
namespace printedpdf {

inline QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of every page; pages are separated by form feeds.
inline QString pdfText(const QString& pdfPath)
{
    return runTool(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdfPath, QStringLiteral("-") });
}

inline QStringList pageTexts(const QString& pdfPath)
{
    QStringList pages = pdfText(pdfPath).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The lines of text with their runs of spaces made single, blank lines left out.
inline QStringList textLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    return lines;
}

// The height in points of the smallest word printed on each page, as pdftotext boxes the words.
inline QList<double> smallestWordHeights(const QString& pdfPath)
{
    const QString boxes
        = runTool(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdfPath, QStringLiteral("-") });
    QList<double> heights;
    static const QRegularExpression pageOrWord(
        QStringLiteral("<page |<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\""));
    for (auto it = pageOrWord.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(1).isEmpty()) {
            heights << 1e9;
            continue;
        }
        if (!heights.isEmpty())
            heights.last() = std::min(heights.last(), match.captured(2).toDouble() - match.captured(1).toDouble());
    }
    return heights;
}

// The first page as pdftoppm draws it, at `dpi` dots per inch.
inline QImage pageImage(const QString& pdfPath, int dpi = 50)
{
    QTemporaryDir folder;
    const QString prefix = folder.filePath(QStringLiteral("page"));
    runTool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdfPath,
            prefix });
    return QImage(prefix + QStringLiteral(".png"));
}

// The page size in points of the first page.
inline QSizeF pageSizeInPoints(const QString& pdfPath)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), { pdfPath });
    const auto match = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

// The number of pictures drawn on the pages.
inline int imageCount(const QString& pdfPath)
{
    const QStringList lines = runTool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdfPath })
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two header lines, then one line per image.
    return std::max(0, int(lines.size()) - 2);
}

// The size in points at which each picture is drawn on its page, from its pixels and resolution there.
inline QList<QSizeF> imageSizesInPoints(const QString& pdfPath)
{
    QList<QSizeF> sizes;
    const QStringList lines = runTool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdfPath })
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 2; i < lines.size(); ++i) {
        // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
        const QStringList columns = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (columns.size() < 14)
            continue;
        sizes << QSizeF(columns[3].toDouble() / columns[12].toDouble() * 72,
            columns[4].toDouble() / columns[13].toDouble() * 72);
    }
    return sizes;
}

} // namespace printedpdf
