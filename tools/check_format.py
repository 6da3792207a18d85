#!/usr/bin/env python3
"""Checks that the C++ sources are laid out as .clang-format says.

Run by CTest as clang_format; also by hand: check_format.py [root]. Build
folders (build*) are left out. To lay a file out: clang-format -i FILE.
"""

import pathlib
import shutil
import subprocess
import sys


def sources(root):
    for path in sorted(root.rglob("*")):
        parts = path.relative_to(root).parts
        if any(p.startswith("build") or p.startswith(".") for p in parts[:-1]):
            continue
        if path.suffix in (".cpp", ".h") and path.is_file():
            yield path


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    tool = shutil.which("clang-format")
    if not tool:
        print("clang-format is not installed", file=sys.stderr)
        return 2
    files = [str(p) for p in sources(root)]
    if not files:
        print(f"no sources under {root}", file=sys.stderr)
        return 2
    run = subprocess.run([tool, "--dry-run", "--Werror", "--style=file", *files],
                         capture_output=True, text=True)
    if run.returncode != 0:
        wrong = sorted({line.split(":", 1)[0] for line in run.stderr.splitlines()
                        if ": error:" in line})
        print(run.stderr, file=sys.stderr, end="")
        print(f"{len(wrong)} file(s) not laid out as .clang-format says "
              f"(clang-format -i FILE): " + ", ".join(wrong), file=sys.stderr)
        return 1
    print(f"{len(files)} files laid out as .clang-format says")
    return 0


if __name__ == "__main__":
    sys.exit(main())
