#pragma once

#include "common/grid/GridDisplayOptions.h"

#include <QString>

// The editor's display options of its grid, kept per user under 墨格轩/用户习惯 (QSettings, the native
// file of the user's config folder). They belong to the editor, not to a template.
struct EditorPreferences
{
    static const QString organisation; // 墨格轩
    static const QString application; // 用户习惯

    // The eight values; one that is missing or not a number gives its default. A stored boolean is true
    // when its number is not 0.
    static GridDisplayOptions read();
    // Writes all eight (colours as numbers, options as 1 or 0); false when the settings file could not
    // be written.
    static bool write(const GridDisplayOptions& options);

    // The PDF file printed into last, offered again by the next print dialog, also after a restart
    // (empty when none was chosen yet). Kept beside the eight values as the text 打印文件.
    static QString readPrintFile();
    static bool writePrintFile(const QString& path);
};
