#pragma once

#include <QString>

// Asks before an export replaces a file of its name: true when there is none or the operator agrees.
bool mayReplaceExportFile(const QString& path);
