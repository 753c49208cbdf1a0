#pragma once

#include <QString>

namespace ui {

// Draws every window of the program in the style named `baseStyle` (the style in use when empty), with
// password boxes masked by "*" in every style: Qt's own styles mask with "●", and a style sheet's mask of a
// box is lost once the program has a style sheet of its own (an interface style). Both programs call it
// once the application object exists; the interface styles call it to change the style.
void setProgramStyle(const QString& baseStyle = {});

// The name of the style the program is drawn in (its factory name, as setProgramStyle takes it).
QString programStyleName();

} // namespace ui
