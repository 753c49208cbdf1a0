#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// 显示字段: the member fields the main list shows as columns, in record order.

// The field names of 显示字段. Nothing when the table cannot be read or a record's field is no text (a
// damaged table; `error` says so, and `notOpened` tells the first from the second).
std::optional<QStringList> readDisplayFieldTable(QString* error = nullptr, bool* notOpened = nullptr);
// Rewrites 显示字段 with `fieldNames` (in this order) in one write.
bool writeDisplayFieldTable(const QStringList& fieldNames, QString* error = nullptr);
