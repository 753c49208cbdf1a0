#pragma once

#include <QString>

#include <optional>

// The per-operator tables of the personal tools: dataDirectory + "/" + folder + "/" + operator name. The
// name is checked again here, where the path is built, so that no name can lead out of its folder.
std::optional<QString> operatorTablePath(const QString& folder, const QString& operatorName);

// The message for a name that cannot be a table name.
QString unsafeOperatorNameMessage(const QString& operatorName);
