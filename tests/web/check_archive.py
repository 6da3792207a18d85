#!/usr/bin/env python3
"""Checks the web build's archive: the page and its files, nothing else.

check_archive.py <archive> <folder name> <path>...

The archive holds one folder, <folder name>, with exactly index.html,
Project1.js, Project1.wasm, favicon.png, manifest.webmanifest, icon-192.png,
icon-512.png and service-worker.js; the page loads the script, the script
the .wasm, and the page names the favicon and the manifest. The manifest
names the program, its start, full screen, landscape, black, and the two
icons, which are PNG pictures of their sizes. The service worker keeps
exactly the folder's other files, under the hash of their content (as
packaging/WebServiceWorker.cmake makes it), and names nothing outside the
folder. No file names any of the build machine's paths given (the sources,
the build, the libraries' cache).
"""
import hashlib
import json
import re
import struct
import sys
import zipfile

PAGE_FILES = {"index.html", "Project1.js", "Project1.wasm", "favicon.png", "manifest.webmanifest",
              "icon-192.png", "icon-512.png", "service-worker.js"}
WORKER = "service-worker.js"


def png_size(data):
    """The width and height of a PNG picture, or None."""
    if not data.startswith(b"\x89PNG\r\n\x1a\n") or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def check_manifest(data, failures):
    try:
        manifest = json.loads(data.get("manifest.webmanifest", b"").decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as error:
        failures.append(f"manifest.webmanifest is no JSON: {error}")
        return
    wanted = {"name": "Project1", "start_url": "./", "display": "fullscreen", "orientation": "landscape",
              "background_color": "#000000", "theme_color": "#000000"}
    for key, value in wanted.items():
        if manifest.get(key) != value:
            failures.append(f"the manifest's {key} is {manifest.get(key)!r}, not {value!r}")
    icons = {i.get("sizes"): i.get("src") for i in manifest.get("icons", [])}
    for size in (192, 512):
        src = icons.get(f"{size}x{size}")
        if png_size(data.get(src or "", b"")) != (size, size):
            failures.append(f"the manifest's {size} pixel icon ({src}) is no {size}x{size} PNG picture of the folder")


def check_worker(data, failures):
    worker = data.get(WORKER, b"").decode("utf-8", "replace")
    names = sorted(f for f in data if f != WORKER)
    lines = "".join(f"{n} {hashlib.sha256(data[n]).hexdigest()}\n" for n in names)
    build = hashlib.sha256(lines.encode()).hexdigest()[:16]
    if f"'{build}'" not in worker:
        failures.append(f"{WORKER} does not name its cache by the hash of the page's files, {build}")
    listed = re.search(r"const FILES = \[(.*)\];", worker)
    kept = sorted(re.findall(r"'([^']*)'", listed.group(1))) if listed else None
    if kept != names:
        failures.append(f"{WORKER} keeps {kept}, not the folder's files {names}")
    listed_sums = re.search(r"const SUMS = \{(.*)\};", worker)
    sums = dict(re.findall(r"'([^']*)': '([0-9a-f]{64})'", listed_sums.group(1))) if listed_sums else {}
    wanted = {n: hashlib.sha256(data[n]).hexdigest() for n in names}
    if sums != wanted:
        failures.append(f"{WORKER} keeps the bytes {sums}, not those of the folder's files {wanted}")
    code = "\n".join(line for line in worker.splitlines() if not line.lstrip().startswith("//"))
    if re.search(r"https?:|//", code):
        failures.append(f"{WORKER} names something outside the page's folder")


def fail(message):
    print(f"check_archive: {message}", file=sys.stderr)
    sys.exit(1)


def main():
    archive, name, *paths = sys.argv[1:]
    try:
        z = zipfile.ZipFile(archive)
    except (OSError, zipfile.BadZipFile) as error:
        fail(f"{archive} cannot be read: {error}")
    failures = []
    with z:
        entries = sorted(n for n in z.namelist() if not n.endswith("/"))
        outside = [n for n in entries if not n.startswith(name + "/")]
        if outside:
            failures.append(f"files outside the folder {name}/: {outside}")
        files = {n[len(name) + 1:]: n for n in entries if n.startswith(name + "/")}
        if set(files) != PAGE_FILES:
            failures.append(f"the folder holds {sorted(files)}, not {sorted(PAGE_FILES)}")
        data = {f: z.read(n) for f, n in files.items()}

    page = data.get("index.html", b"").decode("utf-8", "replace")
    script = data.get("Project1.js", b"").decode("utf-8", "replace")
    if "<title>Project1</title>" not in page:
        failures.append("index.html has not the title Project1")
    for needed in ('"favicon.png"', "'Project1.js'", 'id="canvas"', 'rel="manifest" href="manifest.webmanifest"'):
        if needed not in page:
            failures.append(f"index.html does not name {needed}")
    if "Project1.wasm" not in script:
        failures.append("Project1.js does not load Project1.wasm")
    if not data.get("Project1.wasm", b"").startswith(b"\0asm"):
        failures.append("Project1.wasm is no WebAssembly module")
    if not data.get("favicon.png", b"").startswith(b"\x89PNG"):
        failures.append("favicon.png is no PNG picture")
    check_manifest(data, failures)
    check_worker(data, failures)

    for f, content in sorted(data.items()):
        for p in filter(None, paths):
            if p.rstrip("/").encode() in content:
                failures.append(f"{f} names the build machine's path {p}")

    if failures:
        fail("\n  ".join([f"{archive} is wrong:"] + failures))
    sizes = ", ".join(f"{f} {len(c)} bytes" for f, c in sorted(data.items()))
    print(f"{archive}: {sizes}")


if __name__ == "__main__":
    main()
