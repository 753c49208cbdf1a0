#pragma once

#include <QString>

// The `.edb` record tables open in 版式台 from the desktop: a shared-mime-info entry for the type, a
// desktop entry for the program with %f, and the program as the type's default in mimeapps.list, under
// the user's data and config folders (XDG_DATA_HOME, XDG_CONFIG_HOME). Rewritten at every start.
namespace edbfiletype {

inline constexpr char mimeType[] = "application/x-matchdesk-edb";
inline constexpr char desktopFileName[] = "matchdesk-report-editor.desktop";

// The files written, from the current environment.
QString mimePackagePath(); // <data>/mime/packages/matchdesk-edb.xml
QString desktopEntryPath(); // <data>/applications/matchdesk-report-editor.desktop
QString mimeAppsListPath(); // <config>/mimeapps.list

// The Exec line that starts `programPath` on one file, quoted by the desktop entry rules.
QString execLine(const QString& programPath);

} // namespace edbfiletype

// Writes the three files for the program at `programPath`, in order; false at the first that fails (the
// rest are then not written). Other entries of mimeapps.list stay as they were. With `updateDatabases`
// the desktop's mime and desktop-entry caches are refreshed in the background where their tools exist.
bool registerEdbFileType(const QString& programPath, bool updateDatabases = true);
