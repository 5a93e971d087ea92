#!/usr/bin/env python3
"""Checks that every library under src/ includes only its own headers and those of the
libraries it links (directly or through them), as read from the CMakeLists files."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"

LIBRARY_CALL = re.compile(r"orvanta_library\(\s*(\w+)([^)]*)\)", re.S)
APP_DEPENDENCIES = re.compile(r"set\(_app_dependencies([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(library):
    # Every library has its folder of the same name under src/.
    return library


def read_link_graph():
    links = {}
    for cmake in sorted(SRC.rglob("CMakeLists.txt")):
        text = cmake.read_text()
        for name, rest in LIBRARY_CALL.findall(text):
            links[name] = [d[len("orvanta_"):] for d in rest.split() if d.startswith("orvanta_")]
        match = APP_DEPENDENCIES.search(text)
        if match:
            links["app"] = [d[len("orvanta_"):] for d in match.group(1).split()
                            if d.startswith("orvanta_")]
    return links


def reachable(links, library, seen=None):
    seen = set() if seen is None else seen
    if library in seen:
        return seen
    seen.add(library)
    for dependency in links.get(library, []):
        reachable(links, dependency, seen)
    return seen


def library_of_path(path, folders):
    relative = path.relative_to(SRC).as_posix()
    # The longest folder wins where one folder's name begins another's.
    best = None
    for library, folder in folders.items():
        if relative.startswith(folder + "/") and (best is None or len(folder) > len(folders[best])):
            best = library
    return best


def library_of_include(include, folders):
    best = None
    for library, folder in folders.items():
        if include.startswith(folder + "/") and (best is None or len(folder) > len(folders[best])):
            best = library
    return best


def main():
    links = read_link_graph()
    folders = {library: folder_of(library) for library in links}
    failures = []
    for path in sorted(SRC.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".inc"):
            continue
        owner = library_of_path(path, folders)
        if owner is None:
            failures.append(f"{path.relative_to(ROOT)}: not in any library's folder")
            continue
        allowed = reachable(links, owner)
        for include in INCLUDE.findall(path.read_text(errors="replace")):
            target = library_of_include(include, folders)
            if target is not None and target not in allowed:
                failures.append(f"{path.relative_to(ROOT)}: includes \"{include}\" but "
                                f"{owner} does not link {target}")
    for failure in failures:
        print(failure)
    if failures:
        print(f"{len(failures)} include(s) outside the link graph")
        return 1
    print(f"includes follow the link graph of {len(links)} libraries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
