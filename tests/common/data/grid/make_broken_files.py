# Writes the committed broken template files: right frame (magic, version, length, SHA-256), bad content.
import hashlib, struct, sys
def cbor_uint(major, n):
    if n < 24: return bytes([major << 5 | n])
    if n < 256: return bytes([major << 5 | 24, n])
    if n < 65536: return bytes([major << 5 | 25]) + struct.pack('>H', n)
    return bytes([major << 5 | 26]) + struct.pack('>I', n)
def text(s):
    b = s.encode(); return cbor_uint(3, len(b)) + b
def arr(items): return cbor_uint(4, len(items)) + b''.join(items)
def mp(pairs): return cbor_uint(5, len(pairs)) + b''.join(k + v for k, v in pairs)
def u(n): return cbor_uint(0, n)
def neg1(): return bytes([0x20])
def frame(payload):
    return b'MDGRID\r\n' + struct.pack('>I', 1) + struct.pack('>Q', len(payload)) + hashlib.sha256(payload).digest() + payload
printrec = arr([u(1), u(1), u(150), u(150), u(150), u(150), u(0), u(0), u(0), u(0), text(''), u(0), u(0), u(0), u(0), u(1), u(0), u(0), neg1()])
def sheet(rows, cols, heights, widths, cells, formats):
    return mp([(text('rows'), u(rows)), (text('columns'), u(cols)), (text('rowHeights'), arr(heights)),
               (text('columnWidths'), arr(widths)), (text('headerRows'), u(0)), (text('headerColumns'), u(0)),
               (text('merges'), arr([])), (text('formats'), arr(formats)), (text('cells'), arr(cells)),
               (text('print'), printrec)])
fmt = arr([u(10), u(4), u(0), u(0), neg1(), text(''), u(37), u(0), u(9), bytes([0xf4]), bytes([0xf4]), u(0)])
d = sys.argv[1]
open(d + '/huge-sheet.grd', 'wb').write(frame(sheet(1000000, 10000, [], [], [], [])))
open(d + '/cell-outside.grd', 'wb').write(frame(sheet(2, 2, [u(60)] * 2, [u(180)] * 2,
    [arr([u(3), u(1), u(0), text('x'), cbor_uint(2, 0)])], [fmt])))
open(d + '/not-a-map.grd', 'wb').write(frame(arr([u(1), u(2)])))
