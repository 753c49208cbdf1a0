#pragma once

// The display options a grid keeps: its colours and what the user may do with the mouse. The report editor
// stores them per user (report_editor/logic/EditorPreferences.h).
struct GridDisplayOptions
{
    int gridLineColour = 0; // 0x00BBGGRR
    int backgroundColour = 0xFFFFFF;
    bool blockSelection = true;
    bool rulers = true;
    bool emptyGridLinesDashed = true;
    bool rowResizeForbidden = false;
    bool columnResizeForbidden = false;
    bool pasteMayExtend = true;
    bool operator==(const GridDisplayOptions&) const = default;
};
