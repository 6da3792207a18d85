#!/usr/bin/env python3
"""Makes the Windows zip with CPack and checks what is in it.

check_zip.py <cpack> <build dir> <objdump> <package name> <path>...

The zip holds one folder, <package name>, with Project1.exe, README.txt and
exactly the DLLs the program needs: those it and its DLLs import that Windows
does not provide itself. The program is a GUI program (no console). No file
names any of the build machine's paths given.
"""
import re
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

# What every Windows has: DLLs the binaries may import without shipping them.
SYSTEM_DLLS = {
    "advapi32.dll", "cfgmgr32.dll", "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll",
    "ole32.dll", "oleaut32.dll", "setupapi.dll", "shell32.dll", "user32.dll", "version.dll",
    "winmm.dll", "hid.dll", "dinput8.dll", "xinput1_4.dll", "dwmapi.dll", "uxtheme.dll",
}


def fail(message):
    print(f"check_zip: {message}", file=sys.stderr)
    sys.exit(1)


def imports_and_subsystem(objdump, path):
    out = subprocess.run([objdump, "-p", str(path)], check=True, capture_output=True, text=True).stdout
    names = {m.group(1).lower() for m in re.finditer(r"DLL Name: (\S+)", out)}
    sub = re.search(r"^Subsystem\s+\S+\s+\((.*)\)", out, re.M)
    return names, sub.group(1) if sub else ""


def main():
    cpack, build, objdump, name, *paths = sys.argv[1:]
    made = subprocess.run([cpack, "-G", "ZIP"], cwd=build, capture_output=True, text=True)
    if made.returncode != 0:
        fail(f"cpack failed:\n{made.stdout}{made.stderr}")
    archive = Path(build) / f"{name}.zip"
    if not archive.is_file():
        fail(f"no {archive}")

    with tempfile.TemporaryDirectory() as tmp, zipfile.ZipFile(archive) as z:
        entries = sorted(n for n in z.namelist() if not n.endswith("/"))
        outside = [n for n in entries if not n.startswith(name + "/")]
        if outside:
            fail(f"files outside the folder {name}/: {outside}")
        files = {n[len(name) + 1:] for n in entries}
        z.extractall(tmp)
        root = Path(tmp) / name
        failures = []

        for needed in ("Project1.exe", "README.txt"):
            if needed not in files:
                failures.append(f"{needed} is missing (the zip holds {sorted(files)})")
        shipped = {f.lower(): f for f in files if f.lower().endswith(".dll")}

        # The imports of the program and, through them, of every DLL it needs.
        needed, seen, queue = set(), set(), ["project1.exe"]
        while queue:
            current = queue.pop()
            if current in seen:
                continue
            seen.add(current)
            path = root / (shipped.get(current) or ("Project1.exe" if current == "project1.exe" else current))
            if not path.is_file():
                continue
            names, subsystem = imports_and_subsystem(objdump, path)
            if current == "project1.exe" and subsystem != "Windows GUI":
                failures.append(f"Project1.exe is a {subsystem or 'unknown'} program, not a Windows GUI one")
            for dll in sorted(names):
                if dll in SYSTEM_DLLS:
                    continue
                needed.add(dll)
                if dll not in shipped:
                    failures.append(f"{path.name} imports {dll}, which the zip does not hold")
                queue.append(dll)
        for extra in sorted(set(shipped) - needed):
            failures.append(f"{shipped[extra]} is in the zip but nothing imports it")

        # The build machine's paths, in either slash.
        for f in sorted(files):
            data = (root / f).read_bytes()
            for p in filter(None, paths):
                p = p.rstrip("/")
                for form in {p, p.replace("/", "\\")}:
                    for encoded in (form.encode(), form.encode("utf-16-le")):
                        if encoded in data:
                            failures.append(f"{f} names the build machine's path {form}")

    if failures:
        fail("\n  ".join(["the zip is wrong:"] + failures))
    print(f"{archive.name}: {sorted(files)}")


if __name__ == "__main__":
    main()
