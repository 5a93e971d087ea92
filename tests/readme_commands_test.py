#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the shell commands of the README's ```sh blocks that neither start the game nor build,
against the build tree's programs, so that a command the README shows keeps working.

The installed names (orvanta, orvanta-lobby-server, orvanta-make-demo-data) stand for the build
tree's programs, `build/default/` for the build tree given; HOME is a fresh folder, so a command
that writes below ~ leaves nothing behind. A line fails the test with a status other than 0.
"""
import argparse
import os
import pathlib
import re
import subprocess
import sys
import tempfile

# The builds and the test run (minutes), the system's service manager, and the game itself.
SKIPPED_PREFIXES = ("bash scripts/run-game.sh", "bash scripts/run-tests.sh", "cmake", "sudo ")
# orvanta with any other argument opens its window and plays.
GAME_ANSWERS = {"--help", "-h", "--version"}
INSTALLED_NAMES = ("orvanta", "orvanta-lobby-server", "orvanta-make-demo-data")


def shell_lines(readme):
    """The command lines of the ```sh blocks, in order."""
    lines, inside = [], False
    for line in readme.read_text(encoding="utf-8").splitlines():
        fence = re.match(r"^```(\S*)", line)
        if fence:
            inside = not inside and fence.group(1) in ("sh", "bash")
            continue
        if inside and line.strip() and not line.lstrip().startswith("#"):
            lines.append(line.strip())
    return lines


def skipped(line):
    words = line.split()
    return line.startswith(SKIPPED_PREFIXES) or (words[0] == "orvanta" and not GAME_ANSWERS & set(words[1:]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--build", required=True, type=pathlib.Path)
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH",
                        help="the build tree's program an installed name stands for")
    args = parser.parse_args()
    source, build = args.source.resolve(), args.build.resolve()
    given = dict(entry.split("=", 1) for entry in args.program)
    missing = [name for name in INSTALLED_NAMES if name not in given]
    if missing:
        print("no --program for " + ", ".join(missing))
        return 2
    lines = shell_lines(source / "README.md")
    run = [line for line in lines if not skipped(line)]
    if not run:
        print("the README shows no command to run")
        return 1
    failures = 0
    with tempfile.TemporaryDirectory(prefix="readme_commands_") as home:
        programs = pathlib.Path(home) / "bin"
        programs.mkdir()
        for name in INSTALLED_NAMES:
            (programs / name).symlink_to(pathlib.Path(given[name]).resolve())
        env = dict(os.environ, HOME=home, PATH=f"{programs}{os.pathsep}{os.environ.get('PATH', '')}",
                   ORVANTA_VIDEO="headless", MANWIDTH="80", MANPAGER="cat", PAGER="cat")
        for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "ORVANTA_CONFIG_DIR"):
            env.pop(key, None)
        for line in run:
            command = line.replace("build/default/", f"{build}/")
            result = subprocess.run(["bash", "-c", command], cwd=source, env=env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
            if result.returncode != 0:
                failures += 1
                print(f"FAILED ({result.returncode}): {line}\n{result.stdout[-2000:]}")
            else:
                print(f"ok: {line}")
    print(f"{len(run)} of {len(lines)} README commands run, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
