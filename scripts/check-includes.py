#!/usr/bin/env python3
"""The libraries under src/ and their links, read from the orvanta_library calls of the folders'
CMakeLists files: the one place the layering is written.

Without options: checks that every source includes only its own library's headers and those of
the libraries it links (directly or through them), and fails naming each include that leaves the
link graph.
--print-layers: prints the libraries from the bottom, one layer a line, each above all it links.
--write-doc FILE / --check-doc FILE: writes the layer table between the markers of the page, or
fails when the table there, or the page's list of what each library owns, is out of date.
"""
import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"

LIBRARY_CALL = re.compile(r"orvanta_library\(\s*(\w+)([^)]*)\)", re.S)
# A folder whose list links every library the others define (the game shell).
LINKS_EVERY_LIBRARY = re.compile(r"get_property\(\s*\w+\s+GLOBAL\s+PROPERTY\s+ORVANTA_LIBRARIES\s*\)")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
TABLE_BEGIN = "<!-- layer table: written by scripts/check-includes.py --write-doc -->"
TABLE_END = "<!-- end of layer table -->"
# One entry of the page's list of what each library owns: "- `name`: ...".
OWNS_ENTRY = re.compile(r"^- `(\w+)`:", re.M)
OWNS_HEADING = "## What each library owns"


def engine_links(words):
    return [word[len("orvanta_"):] for word in words.split() if word.startswith("orvanta_")]


def read_link_graph(src=SRC):
    """Library name -> the libraries it links directly, for every library under src."""
    links = {}
    linking_all = []
    for cmake in sorted(src.glob("*/CMakeLists.txt")):
        text = cmake.read_text()
        for name, rest in LIBRARY_CALL.findall(text):
            links[name] = engine_links(rest)
        if LINKS_EVERY_LIBRARY.search(text):
            linking_all.append(cmake.parent.name)
    for name in linking_all:
        links[name] = sorted(library for library in links if library not in linking_all)
    return links


def reachable(links, library):
    seen, waiting = set(), [library]
    while waiting:
        current = waiting.pop()
        if current not in seen:
            seen.add(current)
            waiting.extend(links.get(current, []))
    return seen


def layers(links):
    """Lists of libraries from the bottom: each library one layer above the highest it links."""
    level = {}

    def level_of(library, path=()):
        if library in path:
            raise SystemExit("the links run in a circle: " + " -> ".join(path + (library,)))
        if library not in level:
            below = [level_of(d, path + (library,)) for d in links.get(library, []) if d in links]
            level[library] = 1 + max(below, default=-1)
        return level[library]

    for library in links:
        level_of(library)
    result = [[] for _ in range(1 + max(level.values(), default=-1))]
    for library in sorted(level):
        result[level[library]].append(library)
    return result


def library_of(relative, links):
    # Every library has its folder of the same name under src/.
    folder = relative.split("/", 1)[0]
    return folder if folder in links and "/" in relative else None


def include_failures(links, src=SRC, root=ROOT):
    failures = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".inc"):
            continue
        owner = library_of(path.relative_to(src).as_posix(), links)
        if owner is None:
            failures.append(f"{path.relative_to(root)}: not in any library's folder")
            continue
        allowed = reachable(links, owner)
        for include in INCLUDE.findall(path.read_text(errors="replace")):
            target = library_of(include, links)
            if target is not None and target not in allowed:
                failures.append(f"{path.relative_to(root)}: includes \"{include}\" but "
                                f"{owner} does not link {target}")
    return failures


def layer_table(links):
    lines = [TABLE_BEGIN, "", "| layer | library | links directly |", "|---|---|---|"]
    for number, libraries in enumerate(layers(links)):
        for library in libraries:
            direct = ", ".join(f"`{d}`" for d in sorted(links[library]) if d in links) or "(none)"
            lines.append(f"| {number} | `{library}` | {direct} |")
    lines += ["", TABLE_END]
    return "\n".join(lines)


def doc_problems(page, links):
    """What is out of date in the page: its table, and the order and set of its owns list."""
    problems = []
    begin, end = page.find(TABLE_BEGIN), page.find(TABLE_END)
    if begin < 0 or end < begin:
        return [f"the page has no layer table between \"{TABLE_BEGIN}\" and \"{TABLE_END}\""]
    if page[begin:end + len(TABLE_END)] != layer_table(links):
        problems.append("the layer table differs from the CMake files' links")
    owns_at = page.find(OWNS_HEADING)
    if owns_at < 0:
        return problems + [f"the page has no \"{OWNS_HEADING}\" section"]
    section = page[owns_at + len(OWNS_HEADING):]
    following = re.search(r"^## ", section, re.M)
    listed = OWNS_ENTRY.findall(section[:following.start()] if following else section)
    expected = [library for layer in layers(links) for library in layer]
    for library in sorted(set(expected) - set(listed)):
        problems.append(f"the owns list leaves out `{library}`")
    for library in sorted(set(listed) - set(expected)):
        problems.append(f"the owns list names `{library}`, which no CMake file defines")
    duplicated = sorted({library for library in listed if listed.count(library) > 1})
    problems += [f"the owns list names `{library}` more than once" for library in duplicated]
    if not problems and listed != expected:
        problems.append("the owns list is not in the table's order: " + ", ".join(expected))
    return problems


def write_doc(path, links):
    page = path.read_text()
    begin, end = page.find(TABLE_BEGIN), page.find(TABLE_END)
    if begin < 0 or end < begin:
        print(f"{path}: no layer table between \"{TABLE_BEGIN}\" and \"{TABLE_END}\"")
        return 1
    path.write_text(page[:begin] + layer_table(links) + page[end + len(TABLE_END):])
    return 0


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--print-layers", action="store_true")
    parser.add_argument("--write-doc", type=pathlib.Path, metavar="FILE")
    parser.add_argument("--check-doc", type=pathlib.Path, metavar="FILE")
    parser.add_argument("--src", type=pathlib.Path, default=SRC, help=argparse.SUPPRESS)
    args = parser.parse_args(argv)
    links = read_link_graph(args.src)
    layers(links)  # refuses links that run in a circle
    if args.print_layers:
        for number, libraries in enumerate(layers(links)):
            print(f"{number}: {' '.join(libraries)}")
        return 0
    if args.write_doc:
        return write_doc(args.write_doc, links)
    if args.check_doc:
        problems = doc_problems(args.check_doc.read_text(), links)
        for problem in problems:
            print(f"{args.check_doc}: {problem}")
        if problems:
            print(f"run: python3 scripts/check-includes.py --write-doc {args.check_doc} "
                  "(the owns list is written by hand)")
        return 1 if problems else 0
    failures = include_failures(links, args.src, args.src.parent)
    for failure in failures:
        print(failure)
    if failures:
        print(f"{len(failures)} include(s) outside the link graph")
        return 1
    print(f"includes follow the link graph of {len(links)} libraries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
