#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace ui {

// Whether the machine has a default printer to print to without asking.
bool hasDefaultPrinter();

// The print dialog for `printer`; true when confirmed, with the printer (or the PDF file) chosen in it.
bool printDialog(QPrinter& printer, QWidget* parent = nullptr);

} // namespace ui
