#!/usr/bin/env python3
"""Checks the web build's archive: the page and its files, nothing else.

check_archive.py <archive> <folder name> <path>...

The archive holds one folder, <folder name>, with exactly index.html,
Project1.js, Project1.wasm and favicon.png; the page loads the script, the
script the .wasm, and the page names the favicon. No file names any of the
build machine's paths given (the sources, the build, the libraries' cache).
"""
import sys
import zipfile

PAGE_FILES = {"index.html", "Project1.js", "Project1.wasm", "favicon.png"}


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
    for needed in ('"favicon.png"', "'Project1.js'", 'id="canvas"'):
        if needed not in page:
            failures.append(f"index.html does not name {needed}")
    if "Project1.wasm" not in script:
        failures.append("Project1.js does not load Project1.wasm")
    if not data.get("Project1.wasm", b"").startswith(b"\0asm"):
        failures.append("Project1.wasm is no WebAssembly module")
    if not data.get("favicon.png", b"").startswith(b"\x89PNG"):
        failures.append("favicon.png is no PNG picture")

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
