#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The include check on small source trees: what it takes from the CMake files, the includes it
refuses, the layers it prints and the layer table it keeps up to date."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "scripts" / "check-includes.py"

# Three libraries on each other and a shell that links every one of them.
BASE_TREE = {
    "low/CMakeLists.txt": "orvanta_library(low Threads::Threads)\n",
    "low/low.h": "#pragma once\n",
    "middle/CMakeLists.txt": "# A comment (with parentheses) before the call.\n"
                             "orvanta_library(middle orvanta_low\n                ZLIB::ZLIB)\n",
    "middle/middle.h": "#pragma once\n#include \"low/low.h\"\n",
    "high/CMakeLists.txt": "orvanta_library(high orvanta_middle)\n",
    "high/high.cpp": "#include \"high/high.h\"\n#include \"low/low.h\"\n",
    "high/high.h": "#pragma once\n",
    "shell/CMakeLists.txt": "get_property(_all GLOBAL PROPERTY ORVANTA_LIBRARIES)\n",
    "shell/main.cpp": "#include \"high/high.h\"\n#include <vector>\n#include \"local.h\"\n",
}


def run(tree, *arguments):
    with tempfile.TemporaryDirectory() as folder:
        src = pathlib.Path(folder) / "src"
        for name, text in tree.items():
            path = src / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        result = subprocess.run([sys.executable, str(SCRIPT), "--src", str(src), *arguments],
                                capture_output=True, text=True, cwd=folder)
        return result.returncode, result.stdout + result.stderr


class IncludeCheck(unittest.TestCase):
    def test_includes(self):
        cases = [
            ("the base tree", {}, 0, "link graph of 4 libraries"),
            ("a header of a library not linked",
             {"low/low.cpp": "#include \"middle/middle.h\"\n"}, 1,
             "src/low/low.cpp: includes \"middle/middle.h\" but low does not link middle"),
            ("a header of a library linked through another",
             {"high/more.h": "#include \"low/low.h\"\n"}, 0, "link graph"),
            ("a header in a library's inner folder",
             {"middle/inner/part.h": "#include \"high/high.h\"\n"}, 1,
             "src/middle/inner/part.h: includes \"high/high.h\" but middle does not link high"),
            ("a source outside every library", {"loose.cpp": ""}, 1,
             "src/loose.cpp: not in any library's folder"),
            ("a link added in the CMake file",
             {"low/CMakeLists.txt": "orvanta_library(low orvanta_middle)\n",
              "low/low.cpp": "#include \"middle/middle.h\"\n"}, 1, "the links run in a circle"),
        ]
        for name, changes, status, expected in cases:
            with self.subTest(name):
                code, output = run({**BASE_TREE, **changes})
                self.assertEqual(code, status, output)
                self.assertIn(expected, output)

    def test_layers(self):
        code, output = run({**BASE_TREE, "side/CMakeLists.txt": "orvanta_library(side orvanta_low)\n"},
                           "--print-layers")
        self.assertEqual(code, 0, output)
        self.assertEqual(output.splitlines(), ["0: low", "1: middle side", "2: high", "3: shell"])


OWNS = "## What each library owns\n\n- `low`: a\n- `middle`: b\n- `high`: c\n- `shell`: d\n"
TABLE = ("<!-- layer table: written by scripts/check-includes.py --write-doc -->\n"
         "<!-- end of layer table -->\n")


class LayerTable(unittest.TestCase):
    def check(self, page):
        return run({**BASE_TREE, "page.md": page}, "--check-doc", "src/page.md")

    def test_written_page_passes_and_stale_ones_fail(self):
        with tempfile.TemporaryDirectory() as folder:
            page = pathlib.Path(folder) / "page.md"
            page.write_text("# Page\n\n" + TABLE + "\n" + OWNS + "\n## After\n\n- `other`: x\n")
            code, output = run(BASE_TREE, "--write-doc", str(page))
            self.assertEqual(code, 0, output)
            written = page.read_text()
        self.assertIn("| 2 | `high` | `middle` |", written)
        self.assertIn("| 3 | `shell` | `high`, `low`, `middle` |", written)
        self.assertEqual(self.check(written), (0, ""))
        cases = [
            ("a table not yet written", written.replace(written[written.index("| layer"):
                                                                written.index("<!-- end")], ""),
             "the layer table differs"),
            ("a library missing from the owns list", written.replace("- `middle`: b\n", ""),
             "the owns list leaves out `middle`"),
            ("a library the CMake files do not define",
             written.replace("- `shell`: d\n", "- `shell`: d\n- `gone`: e\n"),
             "the owns list names `gone`"),
            ("the owns list out of order",
             written.replace("- `low`: a\n- `middle`: b\n", "- `middle`: b\n- `low`: a\n"),
             "not in the table's order"),
            ("no markers", OWNS, "no layer table"),
        ]
        for name, page, expected in cases:
            with self.subTest(name):
                code, output = self.check(page)
                self.assertEqual(code, 1, output)
                self.assertIn(expected, output)


if __name__ == "__main__":
    unittest.main()
