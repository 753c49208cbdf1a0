#pragma once

#include "foundation/logic/MainWindowHost.h"

#include <QString>
#include <QStringList>

// The snapshot lsk: the members that the main window's tree selects, taken when the statistics or the
// export window opens and read only by that window.
namespace membersnapshot {

inline const QString snapshotTable = QStringLiteral("lsk");
// What an export writes out: the snapshot's members with the chosen fields.
inline const QString exportTable = QStringLiteral("导出库");

// The fields the snapshot holds: the member fields in their stored order up to 年薪. The memo fields and
// the photo are left out: neither statistics nor export reads them, and copying the photos would take
// ten times as long.
const QStringList& snapshotFieldNames();

// Rebuilds lsk in the data directory from 数据库: all members for the root, the members whose field
// `selection.fieldName` holds exactly `selection.value` for a category value, and none (an empty lsk) for
// a category name, whose parent names no member field. One copy inside the engine. False with `error`
// when 数据库 cannot be read or lsk cannot be written.
bool snapshotSelectedMembers(const MainWindowHost::TreeSelection& selection, QString* error = nullptr);

// Rebuilds 导出库 in the data directory from lsk: every record in lsk's order with only `fieldNames`, in
// that order. False with `error` when lsk cannot be read or a field is none of it.
bool copySnapshotToExportTable(const QStringList& fieldNames, QString* error = nullptr);

} // namespace membersnapshot
