/*
 * A button that shows its colour as a swatch icon and lets the operator pick another colour
 * through the shared colour dialog. setColour is the single path that changes the colour: it
 * redraws the swatch and emits colourChanged only when the value really differs.
 */
#include "foundation/windows/ColourPicker.h"

#include "common/grid/GridTypes.h"
#include "common/ui/ChooserDialogs.h"

#include <QPainter>
#include <QPixmap>

ColourPicker::ColourPicker(const QString& caption, QWidget* parent)
    : QPushButton(parent)
    , m_caption(caption)
{
    setToolTip(caption);
    setIconSize(QSize(64, 14));
    setMinimumWidth(84);
    connect(this, &QPushButton::clicked, this, &ColourPicker::chooseColour);
    updateSwatch();
}

void ColourPicker::setColour(int bgr)
{
    // Bits above the low 24 are dropped, so 0x01FF0000 equals 0x00FF0000 and emits nothing.
    bgr &= 0xFFFFFF;
    if (bgr == m_colour)
        return;
    m_colour = bgr;
    updateSwatch();
    emit colourChanged(m_colour);
}

void ColourPicker::chooseColour()
{
    if (const std::optional<QColor> chosen = ui::chooseColour(grid::colourFromBgr(m_colour), m_caption))
        setColour(grid::bgrFromColour(*chosen));
}

void ColourPicker::updateSwatch()
{
    QPixmap swatch(iconSize());
    swatch.fill(grid::colourFromBgr(m_colour));
    QPainter painter(&swatch);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    setIcon(QIcon(swatch));
}
