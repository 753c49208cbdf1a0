#pragma once

#include "foundation/windows/InterfaceStyle.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

#include <string>

// The interface styles and font sizes the window tests sweep: 无风格 and the blue, green and silver styles,
// each in the usual 9-point font and in the 11-point one desktops often use.
namespace stylesandfonts {

struct StyleAndFont
{
    int theme;
    int pointSize;
};

inline auto every()
{
    return ::testing::Values(StyleAndFont { 0, 9 }, StyleAndFont { 0, 11 }, StyleAndFont { 1, 9 },
        StyleAndFont { 1, 11 }, StyleAndFont { 2, 9 }, StyleAndFont { 2, 11 }, StyleAndFont { 3, 9 },
        StyleAndFont { 3, 11 });
}

inline std::string name(const ::testing::TestParamInfo<StyleAndFont>& info)
{
    const char* const names[] = { "Plain", "Blue", "Green", "Silver" };
    return std::string(names[info.param.theme]) + std::to_string(info.param.pointSize) + "pt";
}

// The application's font at a size for the time of a test; the usual font and no style again at its end.
class FontScope
{
public:
    explicit FontScope(int pointSize)
        : m_font(QApplication::font())
    {
        QFont font = m_font;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }
    ~FontScope()
    {
        interfacestyle::applyVisualTheme(interfacestyle::NoTheme);
        QApplication::setFont(m_font);
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    QFont m_font;
};

} // namespace stylesandfonts
