#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace ui {

// The colour dialog, starting at `initial`; nothing when cancelled.
std::optional<QColor> chooseColour(const QColor& initial, const QString& title = {});
// The font dialog, starting at `initial`; nothing when cancelled.
std::optional<QFont> chooseFont(const QFont& initial, const QString& title = {});

} // namespace ui
