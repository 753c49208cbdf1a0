#pragma once

#include "common/grid/GridTypes.h"

#include <QByteArray>
#include <QString>

// Everything a cell shows besides its content. Cells with equal formats share one entry in a template
// file, so the struct compares and hashes by value.
struct GridCellFormat
{
    int type = grid::TextCell;
    int alignment = grid::MiddleLeft;
    int inputType = grid::NormalInput;
    int textColour = 0;
    int backgroundColour = grid::noColour;
    QString fontName; // empty: the grid's own font
    int fontSize = grid::defaultFontSize;
    int fontStyle = 0;
    int margin = grid::defaultMargin;
    bool passwordInput = false;
    bool readOnly = false;
    int lines = 0; // edge bits 1/2/4/8 and diagonal bits 64/128/256

    bool operator==(const GridCellFormat&) const = default;
};

size_t qHash(const GridCellFormat& format, size_t seed = 0);

struct GridCell
{
    QString text;
    QByteArray picture;
    GridCellFormat format;

    bool hasContent() const { return !text.isEmpty() || !picture.isEmpty(); }
    bool operator==(const GridCell&) const = default;
};
