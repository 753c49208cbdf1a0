#pragma once

#include <QString>

namespace errortext {

// Gives `message` to a caller who asked for the reason (`error` not null) and answers false, so that a
// failing step reads `return fail(error, QStringLiteral("…"));`.
inline bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace errortext
