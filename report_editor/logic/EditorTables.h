#pragma once

#include <QString>

// The tables of the data directory that only the report editor writes.
namespace editortables {

// The scratch table of the data write positions: the rows of the template in hand, rebuilt whole each
// time they are loaded. It has a name of its own: matchdesk keeps its member snapshot in `lsk`, and the
// two layouts in one file broke each program whenever the other had written it.
inline const QString positionsScratchTable = QStringLiteral("版式台写入位置");

} // namespace editortables
