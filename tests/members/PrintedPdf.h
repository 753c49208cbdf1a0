#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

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

// The number of pictures drawn on the pages.
inline int imageCount(const QString& pdfPath)
{
    const QStringList lines = runTool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdfPath })
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two header lines, then one line per image.
    return std::max(0, int(lines.size()) - 2);
}

} // namespace printedpdf
