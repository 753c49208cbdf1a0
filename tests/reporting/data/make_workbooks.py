"""Writes the LibreOffice fixtures as .fods; LibreOffice (not needed by the tests) turns them into .xls:
    python3 make_workbooks.py && soffice --headless --convert-to 'xls:MS Excel 97' *.fods
"""
import sys
NULL_DATE = '<table:calculation-settings><table:null-date table:date-value="%s"/></table:calculation-settings>'
from xml.sax.saxutils import escape
HEAD='''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:settings><config:config-item-set config:name="ooo:view-settings"><config:config-item-map-indexed config:name="Views"><config:config-item-map-entry>
<config:config-item config:name="ViewId" config:type="string">view1</config:config-item>
<config:config-item config:name="ActiveTable" config:type="string">%s</config:config-item>
</config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set></office:settings>
<office:styles>
<number:date-style style:name="d1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
<number:date-style style:name="d2"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:date-style>
</office:styles>
<office:automatic-styles>
<style:style style:name="ce1" style:family="table-cell" style:data-style-name="d1"/>
<style:style style:name="ce2" style:family="table-cell" style:data-style-name="d2"/>
</office:automatic-styles>
<office:body><office:spreadsheet>%s
'''
def cell(v):
    if v is None: return '<table:table-cell/>'
    kind, val = v if isinstance(v, tuple) else ('s', v)
    if kind == 's': return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % escape(val)
    if kind == 'n': return '<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>' % (val, val)
    if kind == 'd': return '<table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="%s"><text:p>%s</text:p></table:table-cell>' % (val, val)
    if kind == 'f': return '<table:table-cell table:formula="of:=%s"/>' % escape(val, {'"': '&quot;'})
    if kind == 'dt': return '<table:table-cell table:style-name="ce2" office:value-type="date" office:date-value="%s"><text:p>%s</text:p></table:table-cell>' % (val, val)
def sheet(name, rows):
    out = ['<table:table table:name="%s">' % escape(name)]
    for r in rows:
        out.append('<table:table-row>' + ''.join(cell(v) for v in r) + '</table:table-row>')
    out.append('</table:table>')
    return '\n'.join(out)
def doc(active, sheets, null_date=None):
    settings = NULL_DATE % null_date if null_date else ''
    return HEAD % (escape(active), settings) + '\n'.join(sheet(n, r) for n, r in sheets) + '\n</office:spreadsheet></office:body></office:document>\n'

members = [
  ['卡号','姓名','性别','出生日期','身高','体重','电话','备注','登记时间','职业'],
  [('n','1001'),'张三','男',('d','1980-05-03'),('n','172'),('n','65.5'),('n','13812345678'),('n','0.1'),('dt','2006-05-03T00:00:00'),None],
  ['A-1002',' 李 四 ','女',('d','1985-12-31'),('n','160'),('n','50'),'010-1234567','备注文字',('dt','2006-05-04T00:00:00'),'教师'],
  [None,'王五','男',None,None,None,None,None,None],
  [('n','1001'),'重复的张三','男',None,None,None,None,None,None],
  [None,None,None,None,None,None,None,None,None],
  [('n','1003'),'欧阳赵钱孙李周吴郑王冯陈褚卫','男',None,None,None,None,None,None],
  [('n','9999'),'已经登记过','女',None,None,None,None,None,None],
]
decoy = [['代号','称呼'], ['X-1','不该导入'], ['X-2','也不该导入']]
open('members_libreoffice.fods','w').write(doc('名单', [('名单', decoy), ('Sheet1', members)]))
open('headers_only.fods','w').write(doc('Sheet1', [('Sheet1', [['卡号','姓名']])]))
open('no_sheet1.fods','w').write(doc('会员', [('会员', [['编号','名字'], [('n','501'),'钱七'], [('n','502'),'孙八']])]))

# Formula cells, stored with their results: numbers, texts, booleans (LibreOffice keeps TRUE and FALSE as
# formulas) and errors.
formulas = [['卡号', '结果'],
  ['F-1', ('f', '1+2')], ['F-2', ('f', '"文字"&"结果"')], ['F-3', ('f', 'TRUE()')], ['F-4', ('f', '1=2')],
  ['F-5', ('f', '1/0')], ['F-6', ('f', 'NA()')], ['F-7', ('f', '""')], ['F-8', ('f', 'REPT("长";9000)')]]
open('formulas_libreoffice.fods','w').write(doc('Sheet1', [('Sheet1', formulas)]))
# Texts over several records (8 300 Chinese and 8 300 Latin characters), and an empty text cell.
long_texts = [['卡号', '备注'], ['L-1', '中' * 8300], ['L-2', 'x' * 8300], ['L-3', ''], ['L-4', '末']]
open('long_texts_libreoffice.fods','w').write(doc('Sheet1', [('Sheet1', long_texts)]))
# The 1904 date system.
dates = [['卡号', '日期'], ['D-1', ('d', '1904-02-29')], ['D-2', ('d', '2100-03-01')], ['D-3', ('d', '9999-12-31')]]
open('dates_1904_libreoffice.fods','w').write(doc('Sheet1', [('Sheet1', dates)], '1904-01-01'))
