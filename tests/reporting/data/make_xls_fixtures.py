#!/usr/bin/python3
"""Writes the small .xls fixtures of the reader's and the import's tests, record by record, where the
shape of the records is the point (shared strings over many CONTINUE records, formulas with their STRING,
dates stored as NUMBER, RK and MULRK, BIFF5 in a code page, further sheets). Run it in this folder with
the system python (python3-gi with the Gsf typelib writes the compound file):
    /usr/bin/python3 make_xls_fixtures.py
"""
import struct
import gi
gi.require_version('Gsf', '1')
from gi.repository import Gsf


def rec(kind, body=b''):
    return struct.pack('<HH', kind, len(body)) + body


def wide(text):
    return any(ord(c) > 0xFF for c in text)


def chars(text, is_wide):
    return text.encode('utf-16-le') if is_wide else text.encode('latin-1')


def ustr(text, short=False):
    """A BIFF8 string with its length (one or two bytes) and flags."""
    w = wide(text)
    n = len(text.encode('utf-16-le')) // 2
    return (struct.pack('<B', n) if short else struct.pack('<H', n)) + bytes([1 if w else 0]) + chars(text, w)


def bof(kind, biff5=False):
    if biff5:
        return rec(0x0809, struct.pack('<HHHH', 0x0500, kind, 0x0DBB, 0x07CC))
    return rec(0x0809, struct.pack('<HHHHII', 0x0600, kind, 0x0DBB, 0x07CC, 0, 6))


# Cell formats: 16 General, 17 built-in date (14), 18 custom yyyy-mm-dd (164), 19 date-time (22),
# 20 time h:mm:ss (21), 21 custom Chinese date (165).
GENERAL, DATE, CUSTOM_DATE, DATE_TIME, TIME, CHINESE_DATE = 16, 17, 18, 19, 20, 21


def globals_records(biff5=False, date1904=False, codepage=1200, extra_formats=()):
    out = bof(0x0005, biff5)
    out += rec(0x0042, struct.pack('<H', codepage))
    out += rec(0x0022, struct.pack('<H', 1 if date1904 else 0))
    font = struct.pack('<HHHHHBBBB', 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0)
    out += rec(0x0031, font + (bytes([5]) + b'Arial' if biff5 else ustr('Arial', True)))
    for index, code in ((164, 'yyyy-mm-dd'), (165, 'yyyy"年"m"月"d"日"')) + tuple(
            (i, c) for i, c in extra_formats if isinstance(c, str)):
        if biff5:
            out += rec(0x041E, struct.pack('<HB', index, len(code.encode('gbk'))) + code.encode('gbk'))
        else:
            out += rec(0x041E, struct.pack('<H', index) + ustr(code))
    size = 16 if biff5 else 20
    for i in range(16):
        out += rec(0x00E0, struct.pack('<HHH', 0, 0, 0xFFF5) + bytes(size - 6))
    for fmt in (0, 14, 164, 22, 21, 165) + tuple(i for i, _ in extra_formats):
        out += rec(0x00E0, struct.pack('<HHH', 0, fmt, 0x0001) + bytes(size - 6))
    return out


def sheet_records(cells, biff5=False):
    """cells: already encoded cell records, in order; the used range as spreadsheet programs want it."""
    if biff5:
        dimensions = rec(0x0200, struct.pack('<HHHHH', 0, 1000, 0, 10, 0))
        return bof(0x0010, True) + dimensions + b''.join(cells) + rec(0x000A)
    dimensions = rec(0x0200, struct.pack('<IIHHH', 0, 1000, 0, 10, 0))
    return bof(0x0010) + dimensions + b''.join(cells) + rec(0x000A)


def workbook(sheets, sst=b'', biff5=False, date1904=False, codepage=1200, extra_formats=(), biff5_sheets=False):
    """sheets: [(name, [cell records])]; the BOUNDSHEET offsets are filled in. extra_formats: (index, code)
    of further number formats (code None for a built-in one), each with a cell format after the others.
    biff5_sheets: the sheets' BOF and DIMENSIONS records as BIFF5 writes them."""
    head = globals_records(biff5, date1904, codepage, extra_formats)
    bounds = []
    for name, _ in sheets:
        if biff5:
            encoded = name.encode('gbk')
            bounds.append(struct.pack('<IBB', 0, 0, 0) + bytes([len(encoded)]) + encoded)
        else:
            bounds.append(struct.pack('<IBB', 0, 0, 0) + ustr(name, True))
    size = len(head) + sum(len(rec(0x0085, b)) for b in bounds) + len(sst) + len(rec(0x000A))
    bodies = [sheet_records(c, biff5_sheets) for _, c in sheets]
    offset = size
    out = head
    for b, body in zip(bounds, bodies):
        out += rec(0x0085, struct.pack('<I', offset) + b[4:])
        offset += len(body)
    out += sst + rec(0x000A)
    assert len(out) == size
    return out + b''.join(bodies)


def number(row, col, xf, value):
    return rec(0x0203, struct.pack('<HHHd', row, col, xf, value))


def rk(row, col, xf, value):
    return rec(0x027E, struct.pack('<HHH', row, col, xf) + struct.pack('<I', rk_value(value)))


def rk_value(value):
    """An integer RK (whole numbers below 2^29)."""
    assert value == int(value) and abs(value) < 1 << 29
    return ((int(value) << 2) | 2) & 0xFFFFFFFF


def mulrk(row, first_col, xf_values):
    body = struct.pack('<HH', row, first_col)
    for xf, value in xf_values:
        body += struct.pack('<HI', xf, rk_value(value))
    return rec(0x00BD, body + struct.pack('<H', first_col + len(xf_values) - 1))


def label(row, col, text, biff5=False, codepage='gbk'):
    if biff5:
        encoded = text.encode(codepage)
        return rec(0x0204, struct.pack('<HHHH', row, col, GENERAL, len(encoded)) + encoded)
    return rec(0x0204, struct.pack('<HHH', row, col, GENERAL) + ustr(text))


def labelsst(row, col, index):
    return rec(0x00FD, struct.pack('<HHHI', row, col, GENERAL, index))


def blank(row, col):
    return rec(0x0201, struct.pack('<HHH', row, col, GENERAL))


def formula(row, col, result, xf=GENERAL):
    """result: a number, or ('text'|'bool'|'error'|'empty', value)."""
    if isinstance(result, tuple):
        kind, value = result
        code = {'text': 0, 'bool': 1, 'error': 2, 'empty': 3}[kind]
        res = bytes([code, 0, value if kind in ('bool', 'error') else 0, 0, 0, 0, 0xFF, 0xFF])
    else:
        res = struct.pack('<d', result)
    rpn = b'\x1e\x01\x00'  # the constant 1: what it computes does not matter to the reader
    return rec(0x0006, struct.pack('<HHH', row, col, xf) + res + struct.pack('<HIH', 0, 0, len(rpn)) + rpn)


def string_record(text):
    return rec(0x0207, ustr(text))


def sst_records(pieces, unique):
    """pieces: a list of byte strings and None; None ends the record and starts a CONTINUE."""
    records, current, first = [], b'', True
    for p in pieces:
        if p is None:
            records.append(rec(0x00FC if first else 0x003C, current))
            current, first = b'', False
        else:
            current += p
    records.append(rec(0x00FC if first else 0x003C, current))
    # the SST's own header goes in front of its first record's strings
    head = struct.pack('<II', unique, unique)
    body = records[0][4:]
    records[0] = rec(0x00FC, head + body)
    return b''.join(records)


def write_xls(path, stream, stream_name='Workbook'):
    sink = Gsf.OutputStdio.new(path)
    ole = Gsf.OutfileMSOle.new(sink)
    child = ole.new_child(stream_name, False)
    child.write(stream)
    child.close()
    ole.close()



H = lambda row, names: [label(row, c, n) for c, n in enumerate(names)]

# 1. Empty texts, from the shared strings and a LABEL, and a blank cell; the workbook is under 4 KiB, so
#    its stream lives in the compound file's mini-stream.
sst = sst_records([ustr('卡号'), ustr('姓名'), ustr('备注'), ustr(''), ustr('E-1'), ustr('末行')], 6)
cells = [labelsst(0, 0, 0), labelsst(0, 1, 1), labelsst(0, 2, 2),
         labelsst(1, 0, 4), labelsst(1, 1, 3), label(1, 2, ''), blank(1, 3),
         label(2, 0, 'E-2'), labelsst(2, 1, 5), labelsst(2, 2, 3)]
stream = workbook([('Sheet1', cells)], sst)
assert len(stream) < 4096
write_xls('empty_texts.xls', stream)

# 2. Shared strings over many CONTINUE records; a string's characters go on in the next record after a
#    flags byte that may switch between one and two bytes per character; rich-text runs and a phonetic
#    block (both skipped) cross record boundaries too; a string may also end right at a boundary.
long_text = 'A' * 40 + '中' * 30 + 'b' * 20 + '文' * 10 + 'c' * 5
def split_string(text, parts):
    """The string's header, then its characters in `parts` pieces, each in its own record."""
    n = len(text)
    out = [struct.pack('<HB', n, 1 if wide(text[:parts[0]]) else 0)]
    start = 0
    for i, stop in enumerate(parts + [n]):
        piece = text[start:stop]
        w = wide(piece)
        if i > 0:
            out += [None, bytes([1 if w else 0])]
        out.append(chars(piece, w))
        start = stop
    return out
rich = 'rich 富文本'
phonetic = '发音'
pieces = [ustr('卡号'), ustr('备注'), ustr('C-1')]
pieces += split_string(long_text, [40, 70, 90, 100])
pieces += [ustr('C-2')]
# rich text: two runs, the second run's bytes go on in the next record (no flags byte for them)
pieces += [struct.pack('<HBH', len(rich), 9, 2) + chars(rich, True) + struct.pack('<HH', 0, 1) + b'\x05\x00', None,
           b'\x00\x00', ustr('C-3')]
# phonetic block of 6 bytes, the string ending at a record boundary
pieces += [struct.pack('<HBI', len(phonetic), 5, 6) + chars(phonetic, True) + b'\x01\x02\x03\x04\x05\x06', None]
pieces += [ustr('C-4'), ustr('x' * 3 + 'ü'), None, ustr('尾')]
sst = sst_records(pieces, 11)
cells = [labelsst(0, 0, 0), labelsst(0, 1, 1),
         labelsst(1, 0, 2), labelsst(1, 1, 3),
         labelsst(2, 0, 4), labelsst(2, 1, 5),
         labelsst(3, 0, 6), labelsst(3, 1, 7),
         labelsst(4, 0, 8), labelsst(4, 1, 9), labelsst(5, 0, 10)]
write_xls('continue_records.xls', workbook([('Sheet1', cells)], sst))

# 3. Dates in both systems, stored as NUMBER, RK, MULRK and formula results, in built-in and custom
#    formats; a time of day, a date-time, and a plain number beside them.
def serial(y, m, d, date1904):
    import datetime
    if date1904:
        return (datetime.date(y, m, d) - datetime.date(1904, 1, 1)).days
    days = (datetime.date(y, m, d) - datetime.date(1899, 12, 31)).days
    return days + 1 if days >= 60 else days
for date1904 in (False, True):
    # The 1904 system has no days before 1904-01-01: its leap day 1904-02-29 stands in for 1900's.
    early = [(1904, 2, 29), (1904, 3, 1)] if date1904 else [(1900, 2, 28), (1900, 3, 1)]
    dates = early + [(2100, 2, 28), (2100, 3, 1), (9999, 12, 31)]
    cells = H(0, ['卡号', '日期', '日期时间', '时间', '数字'])
    for i, (y, m, d) in enumerate(dates):
        s = serial(y, m, d, date1904)
        row = i + 1
        cells.append(label(row, 0, 'D-%d' % row))
        if i % 4 == 0:
            cells.append(number(row, 1, DATE, s))
        elif i % 4 == 1:
            cells.append(rk(row, 1, CUSTOM_DATE, s))
        elif i % 4 == 2:
            cells.append(formula(row, 1, float(s), CHINESE_DATE))
        else:
            cells.append(mulrk(row, 1, [(DATE, s)]))
        cells.append(number(row, 2, DATE_TIME, s + 0.75))
        cells.append(number(row, 3, TIME, (i + 1) / 8))
        cells.append(rk(row, 4, GENERAL, s))
    row = len(dates) + 1
    if not date1904:
        # day 60 of the 1900 system is its 29 February 1900
        cells += [label(row, 0, 'D-%d' % row), number(row, 1, DATE, 60), number(row, 2, DATE_TIME, 60.5)]
    else:
        cells += [label(row, 0, 'D-%d' % row), number(row, 1, DATE, 0), number(row, 2, DATE_TIME, 0.5)]
    write_xls('dates_1904.xls' if date1904 else 'dates_1900.xls', workbook([('Sheet1', cells)], date1904=date1904))

# 4. Formula results: numbers, texts in a STRING record (one after a shared-formula record, one over a
#    CONTINUE), booleans, errors, an empty text.
long_result = '公式' * 10
cells = H(0, ['卡号', '结果'])
cells += [label(1, 0, 'F-1'), formula(1, 1, 42.5)]
cells += [label(2, 0, 'F-2'), formula(2, 1, ('text', 0)), rec(0x04BC, bytes(10)), string_record('文字结果')]
cells += [label(3, 0, 'F-3'), formula(3, 1, ('bool', 1))]
cells += [label(4, 0, 'F-4'), formula(4, 1, ('bool', 0))]
cells += [label(5, 0, 'F-5'), formula(5, 1, ('error', 0x07))]  # #DIV/0!
cells += [label(6, 0, 'F-6'), formula(6, 1, ('empty', 0))]
body = ustr(long_result)
cells += [label(7, 0, 'F-7'), formula(7, 1, ('text', 0)), rec(0x0207, body[:13]), rec(0x003C, b'\x01' + body[13:])]
cells += [label(8, 0, 'F-8'), rec(0x0205, struct.pack('<HHHBB', 8, 1, GENERAL, 0x2A, 1))]  # #N/A as a constant
write_xls('formulas.xls', workbook([('Sheet1', cells)]))

# 5. Further sheets: Sheet2 and Sheet3 go on under the same header; 其他 between them is no part of it;
#    Sheet4's header differs, so the import stops before it (and Sheet5 after it).
def members(first, count, header=('卡号', '姓名')):
    c = H(0, list(header))
    for i in range(count):
        c += [label(i + 1, 0, 'S-%d' % (first + i)), label(i + 1, 1, '会员%d' % (first + i))]
    return c
write_xls('continued_sheets.xls', workbook([
    ('Sheet1', members(1, 3)), ('其他', members(100, 2)), ('Sheet2', members(4, 2)), ('Sheet3', members(6, 1)),
    ('Sheet4', members(7, 1, ('编号', '姓名'))), ('Sheet5', members(8, 1))]))

# 6. BIFF5 (a "Book" stream) in the GBK code page.
cells = [label(0, 0, '卡号', True), label(0, 1, '姓名', True), label(0, 2, '身高', True)]
cells += [label(1, 0, 'G-1', True), label(1, 1, '张三丰', True), rk(1, 2, GENERAL, 172)]
cells += [label(2, 0, 'G-2', True), label(2, 1, '欧阳', True), number(2, 2, GENERAL, 160.5)]
write_xls('biff5_gbk.xls', workbook([('Sheet1', cells)], biff5=True, codepage=936), 'Book')

# 7. Formula results whose text goes on in CONTINUE records without the flags byte, a character cut in two
#    at each record's end (as Gnumeric writes them): STRING records of 8 224 bytes.
def string_records_without_flags(text):
    body = ustr(text)
    parts = [body[i:i + 8224] for i in range(0, len(body), 8224)]
    return rec(0x0207, parts[0]) + b''.join(rec(0x003C, p) for p in parts[1:])
cells = H(0, ['卡号', '结果'])
cells += [label(1, 0, 'N-1'), formula(1, 1, ('text', 0)), string_records_without_flags('中' * 4300)]
cells += [label(2, 0, 'N-2'), formula(2, 1, ('text', 0)), string_record('短')]
write_xls('text_result_without_flags.xls', workbook([('Sheet1', cells)]))
# The same over three records.
cells = H(0, ['卡号', '结果'])
cells += [label(1, 0, 'N-3'), formula(1, 1, ('text', 0)), string_records_without_flags('长' * 9000)]
write_xls('long_text_result_without_flags.xls', workbook([('Sheet1', cells)]))

# 8. A formula's text result with bytes after its text in the STRING record: not read as it was written.
cells = H(0, ['卡号', '结果'])
cells += [label(1, 0, 'B-1'), formula(1, 1, ('text', 0)), rec(0x0207, ustr('文字') + b'\x41\x00\x42\x00')]
write_xls('string_bytes_left.xls', workbook([('Sheet1', cells)]))

# 9. BIFF7 (Excel 95) text cells longer than one record (2 080 bytes): LABEL and CONTINUE carry the bytes
#    alone, one GBK character cut in two at the boundary.
def biff5_long_label(row, col, text):
    encoded = text.encode('gbk')
    body = struct.pack('<HHHH', row, col, GENERAL, len(encoded)) + encoded
    parts = [body[i:i + 2080] for i in range(0, len(body), 2080)]
    return rec(0x0204, parts[0]) + b''.join(rec(0x003C, p) for p in parts[1:])
long_gbk = 'a' + '中文' * 750
cells = [label(0, 0, '卡号', True), label(0, 1, '备注', True)]
cells += [label(1, 0, 'L-1', True), biff5_long_label(1, 1, long_gbk)]
cells += [label(2, 0, 'L-2', True), biff5_long_label(2, 1, 'x' * 5000)]
cells += [label(3, 0, 'L-3', True), label(3, 1, '短', True)]
write_xls('biff5_long_texts.xls', workbook([('Sheet1', cells)], biff5=True, codepage=936, biff5_sheets=True), 'Book')

# 10. Elapsed times (the built-in [h]:mm:ss, 46, and custom [h]:mm and [mm]:ss) beyond a day, and dates a
#     moment before midnight (the day they fall in) and within a millisecond of it (the next day).
ELAPSED, ELAPSED_HOURS, ELAPSED_MINUTES = 22, 23, 24
extra = ((46, None), (166, '[h]:mm'), (167, '[mm]:ss'))
cells = H(0, ['卡号', '经过时间', '小时', '分钟', '日期'])
cells += [label(1, 0, 'T-1'), number(1, 1, ELAPSED, 1.5), number(1, 2, ELAPSED_HOURS, 2.25),
          number(1, 3, ELAPSED_MINUTES, 1.5), number(1, 4, DATE, 43831.9999999)]
cells += [label(2, 0, 'T-2'), number(2, 1, ELAPSED, 0.25), number(2, 2, ELAPSED_HOURS, 100.5),
          number(2, 3, ELAPSED_MINUTES, 0.0125), number(2, 4, DATE, 43831.99999999999)]
write_xls('times_and_days.xls', workbook([('Sheet1', cells)], extra_formats=extra))

# 11. A ZIP archive that holds no workbook, named .xls.
import io, zipfile
with zipfile.ZipFile('zip_not_workbook.xls', 'w') as z:
    z.writestr('会员名单.txt', '卡号,姓名\n1,张三\n')

# 12. An Excel 2.x worksheet (BIFF2): a bare record stream, no compound file.
biff2 = rec(0x0009, struct.pack('<HH', 0x0002, 0x0010))
biff2 += rec(0x0000, struct.pack('<HHHH', 0, 2, 0, 2))  # DIMENSIONS
biff2 += rec(0x0004, struct.pack('<HHBBBB', 0, 0, 0, 0, 0, 2) + b'ID')  # LABEL
biff2 += rec(0x000A)
with open('biff2.xls', 'wb') as f:
    f.write(biff2)
