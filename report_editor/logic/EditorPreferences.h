#pragma once

#include <QString>

// The editor's display options of its grid, kept per user under 墨格轩/用户习惯 (QSettings, the native
// file of the user's config folder). They belong to the editor, not to a template.
struct EditorPreferences
{
    int gridLineColour = 0; // 0x00BBGGRR
    int backgroundColour = 0xFFFFFF;
    bool blockSelection = true;
    bool rulers = true;
    bool emptyGridLinesDashed = true;
    bool rowResizeForbidden = false;
    bool columnResizeForbidden = false;
    bool pasteMayExtend = true;

    bool operator==(const EditorPreferences&) const = default;

    static const QString organisation; // 墨格轩
    static const QString application; // 用户习惯

    // The eight values; one that is missing or not a number gives its default. A stored boolean is true
    // when its number is not 0.
    static EditorPreferences read();
    // Writes all eight (colours as numbers, options as 1 or 0); false when the settings file could not
    // be written.
    bool write() const;
};
