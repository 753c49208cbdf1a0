/*
 * Builds the path of an operator's table inside a tool folder, refusing empty or unsafe names, and
 * words the message for a refused name.
 */
#include "tools/logic/OperatorFiles.h"

#include "foundation/logic/DataStore.h"
#include "foundation/logic/Operators.h"

std::optional<QString> operatorTablePath(const QString& folder, const QString& operatorName)
{
    if (operatorName.isEmpty() || !operators::isSafeOperatorName(operatorName))
        return std::nullopt;
    return datastore::dataPath(folder + QLatin1Char('/') + operatorName);
}

QString unsafeOperatorNameMessage(const QString& operatorName)
{
    return QStringLiteral("用户名“%1”不能用作文件名。").arg(operatorName);
}
