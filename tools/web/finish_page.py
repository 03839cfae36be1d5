#!/usr/bin/env python3
"""Finishes the browser build in WEB_DIR after the program is linked: the page's icons
(rasterised from the game's logo with tools/web/icon_png.cpp), its web app manifest, the
sizes of the files its loader fetches and its words in every language of the string tables
written into index.html, the service worker with the list of files and a cache named after
the build, and a gzip and a brotli copy of every file for servers that send them as they are.
Runs again in a moment: a file is written only when its content changes.

usage: finish_page.py WEB_DIR ASSETS_DIR ICON_TOOL
"""
import gzip
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

try:
    import brotli  # Debian's python3-brotli
except ImportError:
    brotli = None

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE_SRC = os.path.join(HERE, '..', '..', 'src', 'platform', 'web')

# The splash's colours (assets/sprites/palette.md: the menu background, top to bottom).
SPLASH_TOP, SPLASH_MIDDLE = '#1c1452', '#34208a'
# Keys of the string tables the page shows before (or after) the program runs: every key
# named "txt-page-..." and these of the game's.
PAGE_KEYS = ('txt-game-title', 'txt-loading', 'txt-replay')
# The files a visit needs, in the service worker's cache.
PROGRAM = ['index.html', 'index.js', 'index.wasm', 'index.data']
ICONS = [('icon-192.png', 192, 0.86, True), ('icon-512.png', 512, 0.86, True), ('icon-maskable-512.png', 512, 0.70, False)]


def write_if_changed(path, data):
    if isinstance(data, str):
        data = data.encode('utf-8')
    if os.path.exists(path):
        with open(path, 'rb') as f:
            if f.read() == data:
                return False
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, path)
    return True


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def logo_body(assets):
    """The logo's drawing without its outer svg element, and its view box size."""
    text = read(os.path.join(assets, 'sprites', 'logo', 'logo.svg')).decode('utf-8')
    m = re.search(r'<svg\b[^>]*\bviewBox="0 0 ([\d.]+) ([\d.]+)"[^>]*>(.*)</svg>', text, re.S)
    if not m:
        sys.exit('finish_page: the logo has no viewBox')
    return float(m.group(1)), float(m.group(2)), m.group(3).strip(), text


def icon_svg(size, logo, share, rounded):
    """An icon: the splash's colour behind the logo, the logo `share` of the width. A
    maskable icon fills its square and keeps the logo inside the central circle of 80 %.
    The logo's halo (a soft glow for the menu's lit background) is left out: on a small
    flat icon it only adds colours and bytes."""
    w, h, body, _ = logo
    body = re.sub(r'<ellipse\b[^>]*fill="url\(#halo\)"[^>]*/>', '', body)
    lw = share * size
    lh = lw * h / w
    corner = f' rx="{size * 0.2:g}"' if rounded else ''
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">'
            f'<rect width="{size}" height="{size}"{corner} fill="{SPLASH_MIDDLE}"/>'
            f'<g transform="translate({(size - lw) / 2:g} {(size - lh) / 2:g}) scale({lw / w:g})">{body}</g></svg>')


def page_strings(assets):
    out = {}
    for name in sorted(os.listdir(assets)):
        m = re.fullmatch(r'strings-([a-z]+)\.xml', name)
        if not m:
            continue
        table = {}
        for el in ET.parse(os.path.join(assets, name)).getroot().iter('string'):
            key = el.get('name', '')
            if key in PAGE_KEYS or key.startswith('txt-page-'):
                table[key] = el.get('text', '').replace('\\n', '\n')
        out[m.group(1)] = table
    return out


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    web, assets, tool = sys.argv[1:]
    logo = logo_body(assets)

    # Icons, from the logo at each size.
    with tempfile.TemporaryDirectory() as tmp:
        for name, size, share, rounded in ICONS:
            svg = os.path.join(tmp, name + '.svg')
            with open(svg, 'w', encoding='utf-8') as f:
                f.write(icon_svg(size, logo, share, rounded))
            png = os.path.join(tmp, name)
            subprocess.run([tool, svg, str(size), png, '96'], check=True)
            write_if_changed(os.path.join(web, name), read(png))

    strings = page_strings(assets)
    title = strings.get('en', {}).get('txt-game-title', 'Block Puzzle')
    manifest = {
        'name': title,
        'short_name': title,
        'lang': 'en',
        'start_url': './index.html',
        'scope': './',
        'display': 'standalone',
        'orientation': 'portrait',
        'theme_color': SPLASH_TOP,
        'background_color': SPLASH_MIDDLE,
        'icons': [{'src': name, 'sizes': f'{size}x{size}', 'type': 'image/png', 'purpose': 'any' if rounded else 'maskable'}
                  for name, size, _, rounded in ICONS],
    }
    write_if_changed(os.path.join(web, 'manifest.webmanifest'), json.dumps(manifest, indent=2, ensure_ascii=False) + '\n')

    # The page: the logo drawn inline (on screen with the first paint), the loader's sizes
    # and the words.
    html_path = os.path.join(web, 'index.html')
    html = read(html_path).decode('utf-8')
    svg_text = re.sub(r'<\?xml[^>]*\?>\s*', '', logo[3]).strip()
    svg_text = svg_text.replace('<svg ', '<svg aria-hidden="true" ', 1)
    html, n1 = re.subn(r'<!--bp-logo-->.*?<!--/bp-logo-->', lambda _: f'<!--bp-logo-->{svg_text}<!--/bp-logo-->', html,
                       count=1, flags=re.S)
    data = {'files': {f: os.path.getsize(os.path.join(web, f)) for f in PROGRAM if f != 'index.html'}, 'strings': strings}
    payload = json.dumps(data, ensure_ascii=False, separators=(',', ':')).replace('</', '<\\/')
    html, n2 = re.subn(r'(<script type="application/json" id="bp-page-data">).*?(</script>)',
                       lambda m: m.group(1) + payload + m.group(2), html, count=1, flags=re.S)
    if n1 != 1 or n2 != 1:
        sys.exit('finish_page: index.html lacks the logo or page-data place (src/platform/web/shell.html)')
    write_if_changed(html_path, html)

    # The service worker, its cache named after the content of every file it keeps.
    cached = PROGRAM + ['manifest.webmanifest'] + [name for name, *_ in ICONS]
    digest = hashlib.sha256()
    for f in cached:
        digest.update(f.encode() + b'\0' + read(os.path.join(web, f)))
    sw = read(os.path.join(PAGE_SRC, 'sw.js')).decode('utf-8')
    sw = sw.replace("'@BUILD@'", json.dumps(digest.hexdigest()[:16]))
    sw = sw.replace("['@FILES@']", json.dumps(cached))
    write_if_changed(os.path.join(web, 'sw.js'), sw)

    # Compressed copies, for a server that sends them with their Content-Encoding. PNG is
    # compressed already.
    total_gz = 0
    for f in cached + ['sw.js']:
        src = os.path.join(web, f)
        body = read(src)
        if f.endswith('.png'):
            total_gz += len(body)
            continue
        gz = gzip.compress(body, compresslevel=9, mtime=0)
        total_gz += len(gz)
        # A copy is never older than its file (the server takes an older one for stale).
        write_if_changed(src + '.gz', gz)
        os.utime(src + '.gz')
        br_path = src + '.br'
        if brotli is not None:
            if not os.path.exists(br_path) or os.path.getmtime(br_path) < os.path.getmtime(src):
                write_if_changed(br_path, brotli.compress(body, quality=11))
                os.utime(br_path)
        elif os.path.exists(br_path):
            os.remove(br_path)
    print(f'  every file of the page: {sum(os.path.getsize(os.path.join(web, f)) for f in cached + ["sw.js"])} bytes, '
          f'{total_gz} gzip-compressed (PNG as they are){"" if brotli else "; no brotli copies (python3-brotli missing)"}')


if __name__ == '__main__':
    main()
