#!/usr/bin/env python3
"""Checks of the Debian package the build makes, one per command:

    check_package.py make CPACK BUILD_DIR OUT_DIR  cpack the build into OUT_DIR, unpack it
    check_package.py contents OUT_DIR            files at their paths, control fields
    check_package.py lintian OUT_DIR             no errors, no warnings
    check_package.py desktop OUT_DIR             desktop-file-validate, and what it names
    check_package.py metainfo OUT_DIR            appstreamcli validate
    check_package.py manpage OUT_DIR             man --warnings renders it silently
    check_package.py icons OUT_DIR ASSETS_DIR    the sizes, and 256 px is t1's drawing

Run by CTest (tests/package/CMakeLists.txt). Python 3 standard library only.
"""

import gzip
import re
import shutil
import struct
import subprocess
import sys
import zlib
from pathlib import Path

# The desktop's icon sizes: those the picture generator drew into assets/icons/.
ICON_SIZES = tuple(sorted(int(p.stem) for p in (Path(__file__).resolve().parents[2] / 'assets' / 'icons').glob('*.png')))
BINARY = 'usr/games/Project1'
DESKTOP = 'usr/share/applications/Project1.desktop'
MANPAGE = 'usr/share/man/man6/Project1.6.gz'
METAINFO_DIR = 'usr/share/metainfo'
DOC_DIR = 'usr/share/doc/project1'


def fail(message):
    sys.exit('FAILED: ' + message)


def run(argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, **kwargs)


def the_deb(out):
    debs = sorted(Path(out).glob('project1_*.deb'))
    if len(debs) != 1:
        fail(f'expected one project1_*.deb in {out}, found {[d.name for d in debs]}')
    return debs[0]


def root(out):
    return Path(out) / 'root'


def make(cpack, build, out):
    out = Path(out)
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    made = run([cpack, '-G', 'DEB', '-B', str(out), '--config', str(Path(build) / 'CPackConfig.cmake')])
    if made.returncode != 0:
        fail('cpack failed:\n' + made.stdout + made.stderr)
    deb = the_deb(out)
    unpacked = run(['dpkg-deb', '-x', str(deb), str(root(out))])
    if unpacked.returncode != 0:
        fail('dpkg-deb -x failed: ' + unpacked.stderr)
    print(deb)


def contents(out):
    deb = the_deb(out)
    listing = run(['dpkg-deb', '--contents', str(deb)], check=True).stdout
    files = {}
    for line in listing.splitlines():
        fields = line.split(None, 5)
        files[fields[5].removeprefix('./').removesuffix('/')] = fields[0]
    wanted = [BINARY, DESKTOP, MANPAGE, f'{DOC_DIR}/copyright', f'{DOC_DIR}/changelog.gz']
    wanted += [f'usr/share/icons/hicolor/{s}x{s}/apps/Project1.png' for s in ICON_SIZES]
    missing = [p for p in wanted if p not in files]
    metainfo = [p for p in files if p.startswith(METAINFO_DIR + '/') and p.endswith('.metainfo.xml')]
    if len(metainfo) != 1:
        missing.append(METAINFO_DIR + '/<id>.metainfo.xml')
    if missing:
        fail('not in the package: ' + ', '.join(missing) + '\n' + listing)
    if files[BINARY] != '-rwxr-xr-x':
        fail(f'{BINARY} is {files[BINARY]}')
    strays = [p for p, mode in files.items() if not mode.startswith('d') and not p.startswith('usr/')]
    if strays:
        fail('outside /usr: ' + ', '.join(strays))

    info = run(['dpkg-deb', '--info', str(deb)], check=True).stdout
    fields = dict(re.findall(r'^ ([A-Za-z-]+): (.*)$', info, re.M))
    expect = {'Package': 'project1', 'Section': 'games', 'Architecture': 'amd64'}
    for key, value in expect.items():
        if fields.get(key) != value:
            fail(f'{key} is {fields.get(key)!r}, not {value!r}\n{info}')
    depends = [d.strip().split(' ')[0] for d in fields.get('Depends', '').split(',')]
    for runtime in ('libsdl2-2.0-0', 'libsdl2-ttf-2.0-0', 'libc6'):
        if runtime not in depends:
            fail(f'Depends does not name {runtime}: {fields.get("Depends")!r}')
    if any('-dev' in d for d in depends):
        fail(f'Depends names a development package: {fields.get("Depends")!r}')
    # The dependencies are worked out by dpkg-shlibdeps, which writes versions.
    if not re.search(r'libsdl2-2\.0-0 \(>= [0-9.]+\)', fields['Depends']):
        fail(f'no version worked out for SDL2: {fields["Depends"]!r}')


def lintian(out):
    checked = run(['lintian', '--fail-on', 'error,warning', str(the_deb(out))])
    print(checked.stdout, checked.stderr)
    if checked.returncode != 0:
        fail('lintian reports errors or warnings (above)')


def desktop(out):
    entry = root(out) / DESKTOP
    checked = run(['desktop-file-validate', str(entry)])
    if checked.returncode != 0 or checked.stdout.strip():
        fail('desktop-file-validate:\n' + checked.stdout + checked.stderr)
    keys = dict(re.findall(r'^([A-Za-z]+)=(.*)$', entry.read_text(), re.M))
    if keys.get('StartupWMClass') != 'Project1':
        fail(f'StartupWMClass is {keys.get("StartupWMClass")!r}, the window\'s class is Project1')
    if keys.get('Exec') != Path(BINARY).name:
        fail(f'Exec is {keys.get("Exec")!r}')
    icon = keys.get('Icon', '')
    if not (root(out) / f'usr/share/icons/hicolor/256x256/apps/{icon}.png').is_file():
        fail(f'Icon={icon!r} names no icon of the package')


def metainfo(out):
    files = list((root(out) / METAINFO_DIR).glob('*.metainfo.xml'))
    if len(files) != 1:
        fail(f'expected one metainfo file, found {files}')
    checked = run(['appstreamcli', 'validate', '--no-net', '--no-color', str(files[0])])
    print(checked.stdout, checked.stderr)
    if checked.returncode != 0:
        fail('appstreamcli validate fails (above)')
    text = files[0].read_text()
    component = re.search(r'<id>(.*)</id>', text).group(1)
    if files[0].name != component + '.metainfo.xml':
        fail(f'{files[0].name} does not carry the component id {component}')
    launchable = re.search(r'<launchable type="desktop-id">(.*)</launchable>', text)
    if not launchable or not (root(out) / 'usr/share/applications' / launchable.group(1)).is_file():
        fail('the launchable names no desktop entry of the package')
    if 'screenshot.png</image>' not in text:
        fail('no screenshot')


def manpage(out):
    page = root(out) / MANPAGE
    rendered = run(['man', '--warnings', '-l', str(page)], env={'MANWIDTH': '80', 'LC_ALL': 'C.UTF-8',
                                                               'PATH': '/usr/bin:/bin'})
    if rendered.returncode != 0 or rendered.stderr.strip():
        fail('man --warnings:\n' + rendered.stderr)
    text = rendered.stdout
    for section in ('NAME', 'SYNOPSIS', 'DESCRIPTION', 'OPTIONS', 'ENVIRONMENT', 'EXIT STATUS'):
        if not re.search(rf'^{section}$', text, re.M):
            fail(f'no {section} section')
    for word in ('SDL_VIDEODRIVER', 'SDL_RENDER_DRIVER', 'Alt+F4', 'joystick'):
        if word not in text:
            fail(f'the page does not mention {word}')
    if not gzip.open(page).read().startswith(b'.TH PROJECT1 6 '):
        fail('not a section 6 page')


# ------------------------------------------------------------------ icons

def read_png(data):
    """Width, height and RGBA rows of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        fail('not a PNG')
    pos, idat, header = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    w, h, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        fail(f'unexpected PNG format {header}')
    bpp = 4 if colour == 6 else 3
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + bpp]) + ((255,) if bpp == 3 else ())
                     for x in range(w)])
        prev = line
    return w, h, rows


def read_bmp24(data):
    """Rows of (r, g, b), top first, of a 24-bit uncompressed bottom-up BMP."""
    offset, = struct.unpack('<I', data[10:14])
    w, h, _, bits, compression = struct.unpack('<iiHHI', data[18:34])
    if bits != 24 or compression != 0 or h <= 0:
        fail('t1.bmp is not a 24-bit bottom-up BMP')
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(h):
        line = data[offset + (h - 1 - y) * stride:]
        rows.append([(line[x * 3 + 2], line[x * 3 + 1], line[x * 3]) for x in range(w)])
    return rows


def icons(out, assets):
    pictures = {}
    for size in ICON_SIZES:
        path = root(out) / f'usr/share/icons/hicolor/{size}x{size}/apps/Project1.png'
        w, h, rows = read_png(path.read_bytes())
        if (w, h) != (size, size):
            fail(f'{path} is {w}x{h}')
        if rows[0][0][3] != 0 or not any(p[3] == 255 for row in rows for p in row):
            fail(f'{path}: no clear ground or no tank')
        pictures[size] = rows

    # At 256 px every pixel of t1's drawn part (columns 3..37, rows 1..42)
    # is a 6 x 6 block from (23, 2), its white ground clear; nothing else.
    t1 = read_bmp24((Path(assets) / 't1.bmp').read_bytes())
    wrong = []
    for y, row in enumerate(pictures[256]):
        for x, got in enumerate(row):
            fx, fy = 3 + (x - 23) // 6, 1 + (y - 2) // 6
            c = t1[fy][fx] if 3 <= fx <= 37 and 1 <= fy <= 42 and x >= 23 and y >= 2 else (255, 255, 255)
            want = (0, 0, 0, 0) if c == (255, 255, 255) else c + (255,)
            if got != want:
                wrong.append((x, y, got, want))
    if wrong:
        fail(f'{len(wrong)} pixels of the 256 px icon are not t1\'s, first {wrong[:3]}')


def main(argv):
    commands = {'make': (make, 3), 'contents': (contents, 1), 'lintian': (lintian, 1),
                'desktop': (desktop, 1), 'metainfo': (metainfo, 1), 'manpage': (manpage, 1),
                'icons': (icons, 2)}
    if len(argv) < 2 or argv[1] not in commands or len(argv) - 2 != commands[argv[1]][1]:
        sys.exit(__doc__)
    commands[argv[1]][0](*argv[2:])


if __name__ == '__main__':
    main(sys.argv)
