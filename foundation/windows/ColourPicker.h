#pragma once

#include <QPushButton>

// A colour picker: a button showing its colour as a swatch; a click opens the colour dialog. The colour
// is a 0x00BBGGRR number, as the settings store it.
class ColourPicker : public QPushButton
{
    Q_OBJECT
public:
    explicit ColourPicker(const QString& caption, QWidget* parent = nullptr);

    int colour() const { return m_colour; }
    void setColour(int bgr);
    // The colour dialog, starting at the current colour; a confirmed choice becomes the colour.
    void chooseColour();

signals:
    void colourChanged(int bgr);

private:
    void updateSwatch();

    QString m_caption;
    int m_colour = 0;
};
