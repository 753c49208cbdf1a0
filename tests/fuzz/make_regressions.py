#!/usr/bin/env python3
"""Writes the inputs that once made a reader misbehave, or that claim far more than they hold (kept as
regression inputs)."""
import hashlib, struct, os

def cbor(v):
    def head(major, n):
        if n < 24: return bytes([major << 5 | n])
        for size, code in ((1, 24), (2, 25), (4, 26), (8, 27)):
            if n < 1 << (8 * size): return bytes([major << 5 | code]) + n.to_bytes(size, 'big')
    if isinstance(v, bool): return b'\xf5' if v else b'\xf4'
    if isinstance(v, int): return head(0, v) if v >= 0 else head(1, -1 - v)
    if isinstance(v, str): b = v.encode(); return head(3, len(b)) + b
    if isinstance(v, bytes): return head(2, len(v)) + v
    if isinstance(v, list): return head(4, len(v)) + b''.join(cbor(x) for x in v)
    if isinstance(v, dict): return head(5, len(v)) + b''.join(cbor(k) + cbor(x) for k, x in v.items())
    raise TypeError(v)

def grd(payload_map):
    payload = cbor(payload_map)
    return b'MDGRID\r\n' + struct.pack('>IQ', 1, len(payload)) + hashlib.sha256(payload).digest() + payload

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'regressions', 'grid_template')
# A million rows claimed with no row heights: the sheet was allocated before the arrays were checked.
with open(os.path.join(here, 'huge-sheet-without-sizes.grd'), 'wb') as f:
    f.write(grd({'rows': 1000000, 'columns': 20}))
# A print setting beyond 64 bits (CBOR keeps it as a double) reached the integer conversion.
valid = {'rows': 1, 'columns': 1, 'rowHeights': [60], 'columnWidths': [180], 'headerRows': 0,
         'headerColumns': 0, 'merges': [], 'formats': [], 'cells': []}
print_record = [18446744073709551615] + [0] * 9 + [''] + [0] * 8
with open(os.path.join(here, 'print-number-beyond-64-bits.grd'), 'wb') as f:
    f.write(grd(dict(valid, print=print_record)))

# Workbook streams whose counts and offsets claim what the bytes do not hold (the spreadsheet reader).
def rec(kind, body=b''):
    return struct.pack('<HH', kind, len(body)) + body
def bof(kind):
    return rec(0x0809, struct.pack('<HHHHII', 0x0600, kind, 0x0DBB, 0x07CC, 0, 6))
def boundsheet(offset, name=b'Sheet1'):
    return rec(0x0085, struct.pack('<IBBBB', offset, 0, 0, len(name), 0) + name)
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'regressions', 'spreadsheet_reader')
os.makedirs(here, exist_ok=True)
# A shared-string table that claims 4 294 967 295 strings and holds one; a cell in the last row.
head = bof(0x0005) + rec(0x00FC, struct.pack('<II', 1, 0xFFFFFFFF) + struct.pack('<HB', 1, 0) + b'x')
sheet_at = len(head) + len(boundsheet(0)) + 4
stream = head + boundsheet(sheet_at) + rec(0x000A)
stream += bof(0x0010) + rec(0x00FD, struct.pack('<HHHI', 65535, 255, 15, 0)) + rec(0x000A)
with open(os.path.join(here, 'sst-claims-four-thousand-million-strings.stream'), 'wb') as f:
    f.write(stream)
# A thousand sheets at one place: each would read the same records again.
sheets = b''.join(boundsheet(0x10000, b'S%d' % i) for i in range(1000))
with open(os.path.join(here, 'many-sheets-at-one-place.stream'), 'wb') as f:
    f.write(bof(0x0005) + sheets + rec(0x000A) + bof(0x0010) + rec(0x000A))
# Charts nested two thousand deep inside a sheet, never closed.
head = bof(0x0005)
sheet_at = len(head) + len(boundsheet(0)) + 4
with open(os.path.join(here, 'nested-charts-never-closed.stream'), 'wb') as f:
    f.write(head + boundsheet(sheet_at) + rec(0x000A) + bof(0x0010) + bof(0x0020) * 2000)
# A compound file whose directory entry is its own sibling: libgsf refuses the loop (and the reader with it).
fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'reporting', 'data', 'empty_texts.xls')
ole = bytearray(open(fixture, 'rb').read())
directory = (struct.unpack_from('<I', ole, 0x30)[0] + 1) * 512
struct.pack_into('<I', ole, directory + 128 + 0x44, 1)
with open(os.path.join(here, 'directory-entry-its-own-sibling.xls'), 'wb') as f:
    f.write(ole)

# PDF files shaped as Qt's writer leaves them (the text of their glyphs), whose objects claim what no
# print holds.
import zlib
def pdf(objects, trailer_extra=b''):
    out = b'%PDF-1.4\n'
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b'%d 0 obj\n' % number + objects[number] + b'\nendobj\n'
    size = max(objects) + 1
    table = len(out)
    out += b'xref\n0 %d\n0000000000 65535 f \n' % size
    for number in range(1, size):
        out += b'%010d 00000 n \n' % offsets[number] if number in offsets else b'0000000000 65535 f \n'
    out += b'trailer\n<<\n/Size %d\n/Root 1 0 R\n' % size + trailer_extra + b'>>\nstartxref\n%d\n%%%%EOF\n' % table
    return out
def stream(data, extra=b''):
    return b'<<\n/Length %d\n' % len(data) + extra + b'>>\nstream\n' + data + b'\nendstream'
cmap = (b'/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n1 begincodespacerange\n'
        b'<0000> <FFFF>\nendcodespacerange\n1 beginbfrange\n<0000> <0000> <0000>\nendbfrange\nendcmap\n')
def font_objects(font_file):
    return {1: b'<< /Type /Catalog /Pages 2 0 R >>', 2: b'<< /Type /Pages /Kids [] /Count 0 >>',
            3: b'<< /Type /Font /Subtype /Type0 /BaseFont /HanaMinA /Encoding /Identity-H '
               b'/DescendantFonts [4 0 R] /ToUnicode 7 0 R >>',
            4: b'<< /Type /Font /Subtype /CIDFontType2 /BaseFont /HanaMinA /FontDescriptor 5 0 R '
               b'/CIDToGIDMap /Identity >>',
            5: b'<< /Type /FontDescriptor /FontName /QTAAAA+HanaMinA /FontFile2 6 0 R >>',
            6: font_file, 7: stream(cmap)}
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'regressions', 'pdf_text')
os.makedirs(here, exist_ok=True)
# An embedded font that inflates to 256 MB of zeros from 250 kB, saying so and saying 30 MB.
bomb = zlib.compress(bytes(256 << 20), 9)
with open(os.path.join(here, 'font-inflates-to-256-megabytes.pdf'), 'wb') as f:
    f.write(pdf(font_objects(stream(bomb, b'/Filter /FlateDecode\n/Length1 268435456\n'))))
with open(os.path.join(here, 'font-of-30-megabytes-inflates-to-256.pdf'), 'wb') as f:
    f.write(pdf(font_objects(stream(bomb, b'/Filter /FlateDecode\n/Length1 31457280\n'))))
# A font file whose length is the stream itself.
objects = font_objects(b'<<\n/Length 6 0 R\n>>\nstream\n' + b'\0' * 64 + b'\nendstream')
with open(os.path.join(here, 'stream-length-is-the-stream.pdf'), 'wb') as f:
    f.write(pdf(objects))
# Arrays nested a hundred thousand deep in the font's dictionary.
objects = font_objects(stream(b'\0' * 64))
objects[4] = objects[4][:-2] + b'/W ' + b'[' * 100000 + b']' * 100000 + b' >>'
with open(os.path.join(here, 'arrays-nested-a-hundred-thousand-deep.pdf'), 'wb') as f:
    f.write(pdf(objects))
# A cross-reference section that claims four thousand million entries.
text = pdf(font_objects(stream(b'\0' * 64)))
table = text.rindex(b'xref\n0 ')
with open(os.path.join(here, 'table-claims-four-thousand-million-entries.pdf'), 'wb') as f:
    f.write(text[:table] + b'xref\n0 4294967295' + text[text.index(b'\n', table + 5):])
