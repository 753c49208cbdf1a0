#pragma once

#include <QString>

// The member application's name, as its login banner shows it. Message boxes without a title of their
// own and 关于 show it whole; the splash shows the short form under the agency's title.
namespace programname {

inline const QString full = QStringLiteral("禾岫鸿雁佳期名录簿册");
inline const QString shortForm = QStringLiteral("鸿雁佳期名录簿册");

} // namespace programname
