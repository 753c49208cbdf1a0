#pragma once

#include <QString>

#include <optional>

class QInputDialog;
class QWidget;

namespace ui {

// Asks for a text; nothing when the box is cancelled.
std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& initialText = {});
// Asks for a whole number: the box accepts only an optional minus sign and digits. Nothing when
// cancelled; an empty box confirmed reads as 0.
std::optional<int> inputWholeNumber(const QString& prompt, const QString& title, const QString& initialText = {});

// The dialog the input boxes show, not yet shown; for tests of what it accepts.
QInputDialog* createInputDialog(
    const QString& prompt, const QString& title, const QString& initialText, bool wholeNumber, QWidget* parent);
// The number a confirmed whole-number box gives for its text (nothing when the text is none).
std::optional<int> wholeNumberOf(const QString& text);

} // namespace ui
