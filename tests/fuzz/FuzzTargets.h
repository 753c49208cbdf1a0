#pragma once

#include <cstddef>
#include <cstdint>

// The readers of outside files, each as one entry point over raw bytes. The regression test runs them
// on the inputs kept in tests/fuzz/regressions/<target>/; run_fuzz.sh builds them for libFuzzer.
namespace fuzz {

// Decodes the bytes as a grid template (.grd) into a fresh sheet.
void gridTemplate(const std::uint8_t* data, std::size_t size);
// Writes the bytes as a table file (name.edb) into a scratch folder, opens it and reads every field;
// answers whether it opened.
bool recordTable(const std::uint8_t* data, std::size_t size);
// Reads the bytes as an .xls file (when they start as a compound file or a ZIP archive does) or else as the
// content of its workbook stream, and takes the texts the import takes (each sheet's header row and every
// cell that exists); answers whether the workbook was read.
bool spreadsheetReader(const std::uint8_t* data, std::size_t size);
// Reads the bytes as a PDF file Qt's writer has just written with 𠮷, 𪚥 and 𠀁 in the program's font, for
// the text its glyphs lack; answers whether an update would be appended.
bool pdfText(const std::uint8_t* data, std::size_t size);

} // namespace fuzz
