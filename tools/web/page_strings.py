#!/usr/bin/env python3
"""Writes the few words the page shows before (or without) the program, taken from the
game's string tables, as a script that sets Module.bpPageStrings = {lang: {key: text}}.
A key missing from a table stops the build.

usage: page_strings.py ASSETS_DIR OUT_JS KEY...
"""
import glob
import json
import os
import re
import sys
import xml.etree.ElementTree as ET


def main():
    assets, out, keys = sys.argv[1], sys.argv[2], sys.argv[3:]
    table = {}
    for path in sorted(glob.glob(os.path.join(assets, 'strings-*.xml'))):
        lang = re.match(r'strings-([a-z]+)\.xml$', os.path.basename(path)).group(1)
        texts = {el.get('name'): el.get('text') for el in ET.parse(path).getroot().iter('string')}
        missing = [k for k in keys if k not in texts]
        if missing:
            sys.exit(f'{path}: no {", ".join(missing)}')
        table[lang] = {k: texts[k].replace('\\n', '\n') for k in keys}
    text = ('// Made by tools/web/page_strings.py from assets/strings-*.xml.\n'
            'Module.bpPageStrings = ' + json.dumps(table, ensure_ascii=False, sort_keys=True) + ';\n')
    if os.path.exists(out):
        with open(out, encoding='utf-8') as f:
            if f.read() == text:
                return
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, 'w', encoding='utf-8') as f:
        f.write(text)


if __name__ == '__main__':
    main()
