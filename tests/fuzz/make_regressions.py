#!/usr/bin/env python3
"""Writes the template files that once made the reader misbehave (kept as regression inputs)."""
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
