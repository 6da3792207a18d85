#!/usr/bin/env python3
"""Checks that every file includes only the folders its own folder may know.

Run by CTest as include_directions; also by hand: include_directions.py [root].
A file's folder is the longest entry of ALLOWED that holds it; an include
"a/b/X.h" names the folder a/b, matched the same way. Includes without a
folder are the file's neighbours. SDL's headers (<SDL.h>, <SDL_ttf.h>, ...)
may be included only under SDL_INCLUDERS: the SDL binding with its tests, the
benchmarks, which measure the program against SDL's own ways
(bench/reference), and the build's maker of the status line's glyph atlas,
which renders the glyphs with SDL2_ttf. docs/DESIGN.md's folder table says the same in words;
change both together.

This is the one check of the include directions: the build lets every
library see the whole tree, so a wrong include fails here, with the rule it
breaks, and not as a compile error.
"""

import pathlib
import re
import sys

EVERYTHING = "*"

# folder -> the folders its files may include (its own is always allowed).
ALLOWED = {
    "base": [],
    "sim": ["base"],
    "assets": [],
    "platform": [],
    "platform/fake": ["platform", "platform/present"],
    "platform/present": [],
    "platform/atlas": ["platform"],
    "platform/sdl": ["platform", "platform/present", "assets"],
    # Each target's own files (platform/sdl/Target.h lists what they define)
    # know the shared binding; its shared files know no target's.
    "platform/sdl/linux": [
        "platform", "platform/present", "platform/sdl", "platform/sdl/desktop", "platform/sdl/wayland", "assets"
    ],
    # Our own Wayland buffers and wait, built only where the Wayland client
    # library is: Linux's own files and the tests know them.
    "platform/sdl/wayland": ["platform", "platform/present", "platform/sdl"],
    "platform/sdl/windows": ["platform", "platform/present", "platform/sdl", "platform/sdl/desktop", "assets"],
    "platform/web": ["platform", "platform/present"],
    "platform/sdl/desktop": ["platform", "platform/present", "platform/sdl", "assets"],
    "render": ["base", "platform"],
    "input": ["base", "platform"],
    "display": ["base", "platform", "render"],
    "shell": ["base", "platform"],
    # Unit1 and Project1: the form ties everything together.
    ".": EVERYTHING,
    "platform/present/tests": EVERYTHING,
    "platform/sdl/tests": EVERYTHING,
    "platform/atlas/tests": EVERYTHING,
    "tests": EVERYTHING,
    "bench": EVERYTHING,
    "tools": EVERYTHING,
}

# The folders (with everything below them) whose files may include SDL.
SDL_INCLUDERS = ["platform/sdl", "bench", "tools/glyphs"]

SKIPPED = {"build", ".git"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SDL_INCLUDE = re.compile(r'^\s*#\s*include\s+[<"]((?:SDL2/)?SDL[^>"]*)[>"]')


def owner(path):
    """The table entry for a folder, or None when no entry holds it."""
    parts = path.split("/") if path not in ("", ".") else []
    while parts:
        candidate = "/".join(parts)
        if candidate in ALLOWED:
            return candidate
        parts.pop()
    return "." if path in ("", ".") else None


def check(root):
    faults = []
    for file in sorted(root.rglob("*")):
        rel = file.relative_to(root)
        if rel.parts and (rel.parts[0] in SKIPPED or rel.parts[0].startswith("build")):
            continue
        if file.suffix not in (".h", ".cpp") or not file.is_file():
            continue
        here = owner(rel.parent.as_posix())
        if here is None:
            faults.append(f"{rel}: its folder is not in the table of include directions")
            continue
        allowed = ALLOWED[here]
        folder = rel.parent.as_posix()
        may_include_sdl = any(folder == f or folder.startswith(f + "/") for f in SDL_INCLUDERS)
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            sdl = SDL_INCLUDE.match(line)
            if sdl and not may_include_sdl:
                faults.append(f"{rel}:{number}: only {', '.join(SDL_INCLUDERS)} may include SDL ({sdl.group(1)})")
                continue
            match = INCLUDE.match(line)
            if not match or "/" not in match.group(1):
                continue
            target = owner(match.group(1).rsplit("/", 1)[0])
            if allowed == EVERYTHING or target == here or target in allowed:
                continue
            faults.append(f"{rel}:{number}: {here}/ may not include {match.group(1)}")
    return faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[1])
    faults = check(root.resolve())
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the allowed directions")
        return 1
    print("every include follows the allowed directions")
    return 0


if __name__ == "__main__":
    sys.exit(main())
