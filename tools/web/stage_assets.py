#!/usr/bin/env python3
"""Stages the files the browser build packs: the game's assets under /assets and the fonts
named in assets/fonts.xml at their own paths, each font cut down to the characters the game
can show (every character of the string tables but the page's own keys, and of the other XML
data, plus printable ASCII for numbers and names). Writes only files whose content changed,
so the packer runs again only when something did.

usage: stage_assets.py REPO_ASSETS_DIR STAGE_DIR
"""
import io
import os
import shutil
import sys
import xml.etree.ElementTree as ET

import logging

from fontTools import subset
from fontTools.ttLib import TTFont


CHANGED = [False]


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, 'rb') as f:
            if f.read() == data:
                return False
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)
    CHANGED[0] = True
    return True


def text_of(path):
    """Every character in an XML file's text and attribute values. The page's own words
    (string keys named "txt-page-...") are drawn by the browser, never with these fonts."""
    chars = set()
    for el in ET.parse(path).iter():
        if el.tag == 'string' and el.get('name', '').startswith('txt-page-'):
            continue
        for t in [el.text, el.tail] + list(el.attrib.values()):
            if t:
                chars.update(t)
    return chars


def main():
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    assets, stage = sys.argv[1], sys.argv[2]
    root = os.path.join(stage, 'root')
    keep = set()

    chars = set(chr(c) for c in range(0x20, 0x7F))
    for dirpath, _, files in os.walk(assets):
        for name in sorted(files):
            src = os.path.join(dirpath, name)
            rel = os.path.relpath(src, assets)
            if name.endswith('.md'):
                continue  # notes for developers
            if name.endswith('.xml'):
                chars |= text_of(src)
            dst = os.path.join(root, 'assets', rel)
            keep.add(dst)
            with open(src, 'rb') as f:
                write_if_changed(dst, f.read())
    chars = {c for c in chars if c.isprintable() or c in ' \u00a0'}  # the no-break space groups digits

    # Each font keeps the characters the game can ask it for: those of the texts that fall in
    # the ranges of the families it serves (a label takes a family whose ranges cover it).
    fonts = ET.parse(os.path.join(assets, 'fonts.xml')).getroot()
    wanted = {}
    for fam in fonts.iter('Family'):
        ranges = [(int(r.get('from'), 16), int(r.get('to'), 16)) for r in fam.iter('Range')]
        mine = {c for c in chars if any(lo <= ord(c) <= hi for lo, hi in ranges)}
        for key in ('regular', 'bold'):
            p = fam.get(key)
            if p:
                wanted.setdefault(p, set()).update(mine)
    paths = list(wanted)
    for p in paths:
        if not os.path.exists(p):
            sys.exit(f'stage_assets: the font {p} is missing (see build.sh for its Debian package)')
        opts = subset.Options()
        # The text is drawn without a shaping engine: glyph substitution and positioning
        # tables would only add bytes. Kerning pairs of the legacy table stay.
        opts.layout_features = []
        opts.name_IDs = ['*']
        opts.notdef_outline = True
        opts.hinting = False  # drawn at many sizes with anti-aliasing: hints only add bytes
        # The source font's own timestamp is kept, so the same input gives the same bytes.
        # A collection (.ttc) is drawn from its first face, as the game opens it; the staged
        # file holds that face alone, which FreeType reads the same way.
        font = TTFont(p, lazy=False, recalcTimestamp=False, fontNumber=0)
        sub = subset.Subsetter(opts)
        sub.populate(text=''.join(sorted(wanted[p])))
        sub.subset(font)
        out = io.BytesIO()
        font.save(out)
        dst = os.path.join(root, p.lstrip('/'))
        keep.add(dst)
        write_if_changed(dst, out.getvalue())
        print(f'  {os.path.basename(p)}: {os.path.getsize(p) // 1024} KiB -> {len(out.getvalue()) // 1024} KiB')

    # Files no longer in the set are removed, so the pack holds exactly the staged set.
    for dirpath, _, files in os.walk(root):
        for name in files:
            f = os.path.join(dirpath, name)
            if f not in keep:
                os.remove(f)
                CHANGED[0] = True
    # The link step depends on this file: it is touched whenever the staged set changed.
    stamp = os.path.join(stage, 'staged.stamp')
    if CHANGED[0] or not os.path.exists(stamp):
        with open(stamp, 'w') as f:
            f.write('staged\n')
    print(f'staged {len(keep)} files, {len(chars)} characters for the fonts')


if __name__ == '__main__':
    main()
