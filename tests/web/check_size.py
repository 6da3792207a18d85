#!/usr/bin/env python3
"""Checks the web build's page folder against its size limits.

check_size.py <page folder> <limit gzip-compressed> <limit of the .wasm>

The whole folder, each file gzip-compressed at level 9 as a server hands it
out, holds at most the first limit in bytes; Project1.wasm, as it lies on
disk, at most the second. Prints each file's bytes both ways.
"""
import gzip
import os
import sys


def main():
    if len(sys.argv) != 4:
        print("usage: check_size.py PAGE_DIR GZIP_LIMIT WASM_LIMIT", file=sys.stderr)
        return 2
    folder, packed_limit, wasm_limit = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    try:
        names = sorted(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n)))
    except OSError as error:
        print(f"check_size: {folder} cannot be read: {error}", file=sys.stderr)
        return 1
    raw = packed = 0
    sizes = {}
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        sizes[name] = len(data)
        squeezed = len(gzip.compress(data, compresslevel=9, mtime=0))
        raw += len(data)
        packed += squeezed
        print(f"{name}: {len(data)} bytes, {squeezed} gzip-compressed")
    print(f"the page: {raw} bytes, {packed} gzip-compressed")
    failures = []
    if "Project1.wasm" not in sizes:
        failures.append("Project1.wasm is missing")
    elif sizes["Project1.wasm"] > wasm_limit:
        failures.append(f"Project1.wasm is {sizes['Project1.wasm']} bytes, more than {wasm_limit}")
    if packed > packed_limit:
        failures.append(f"the page is {packed} bytes gzip-compressed, more than {packed_limit}")
    for failure in failures:
        print(f"check_size: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
