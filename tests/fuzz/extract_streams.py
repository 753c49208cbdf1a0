#!/usr/bin/env python3
"""Writes the workbook stream of each .xls file given into FOLDER as <name>.stream (fuzzing seeds).
   extract_streams.py FOLDER FILE.xls ...   (needs python3-gi with the Gsf typelib)"""
import os, sys
import gi
gi.require_version('Gsf', '1')
from gi.repository import Gsf

folder = sys.argv[1]
for path in sys.argv[2:]:
    try:
        ole = Gsf.InfileMSOle.new(Gsf.InputStdio.new(path))
    except Exception:
        continue
    for i in range(ole.num_children()):
        if ole.name_by_index(i).lower() in ('workbook', 'book'):
            child = ole.child_by_index(i)
            size = child.size() if callable(child.size) else child.props.size
            data = child.read(size) if size else b''
            with open(os.path.join(folder, os.path.basename(path) + '.stream'), 'wb') as f:
                f.write(bytes(data))
            break
