#pragma once

#include <QString>

#include <optional>

// What a cell of an input type (0 normal to 8 date-time) takes from the keyboard. An empty text is
// always taken (it clears the cell).
namespace gridinput {

// The text to store for `typed` in a cell of `inputType`, or nothing when the type refuses it. Numbers
// are stored as typed without blanks; a date-time in the fixed date text form.
std::optional<QString> acceptedText(int inputType, const QString& typed);

} // namespace gridinput
