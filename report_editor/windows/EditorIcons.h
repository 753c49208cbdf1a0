#pragma once

#include "report_editor/windows/EditorCommands.h"

#include <QIcon>

// The toolbar's pictures: the desktop theme's where it has one, else drawn here (the nine alignments
// are always drawn: a mark at the text position).
QIcon editorCommandIcon(EditorCommand command);
