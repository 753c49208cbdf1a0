#pragma once

#include <QString>

#include <optional>

namespace ui {

// The file dialogs take their filters in the form "描述|*.a;*.b|描述|*.c" (a description alone, such as
// "位图文件(*.bmp)", is one filter of its own patterns) and answer the chosen file's full path, or nothing
// when cancelled.
std::optional<QString> openFileName(const QString& title, const QString& filter, const QString& directory = {});
// A name chosen without an extension gets `defaultExtension` (given with or without its dot).
std::optional<QString> saveFileName(
    const QString& title, const QString& filter, const QString& defaultExtension = {}, const QString& directory = {});

// The filter in Qt's form ("描述 (*.a *.b);;…").
QString qtFileFilter(const QString& filter);
// `path` with the default extension added when its file name has none.
QString withDefaultExtension(const QString& path, const QString& defaultExtension);

} // namespace ui
