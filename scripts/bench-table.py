#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes bench/README.md's table of the last run from one run folder of bench/run-all.sh.

Every program in bench/ gets a row, in the order of the folder: what it measures and its
reference from the program's own leading comment, each benchmark's figures and counters from
the run's JSON output, the load before and after from the run's text output. A program absent
from the run is listed as such, so the table never shows figures of another run as this one's.

    scripts/bench-table.py RUN_FOLDER [--readme bench/README.md] [--print]
"""
import argparse
import json
import pathlib
import re
import sys

BEGIN = "<!-- bench-table:begin (written by scripts/bench-table.py; edits here are lost) -->"
END = "<!-- bench-table:end -->"
STANDARD_KEYS = {
    "name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
    "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit",
    "aggregate_name", "aggregate_unit", "error_occurred", "error_message", "label",
}


def leading_comment(source: pathlib.Path) -> str:
    lines = []
    for line in source.read_text(encoding="utf-8").splitlines():
        if not line.startswith("//"):
            break
        if "SPDX-License-Identifier" not in line:  # the licence tag is no description
            lines.append(line[2:].strip())
    return " ".join(lines).strip()


def number(value) -> str:
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        return str(value)
    if value == 0:
        return "0"
    magnitude = abs(value)
    if magnitude >= 1000:
        return f"{value:,.0f}"
    if magnitude >= 10:
        return f"{value:.1f}"
    return f"{value:.3g}"


def figures(report: dict) -> str:
    """Each benchmark's time and counters; of repeated runs, the median alone."""
    entries = report.get("benchmarks", [])
    repeated = any(entry.get("run_type") == "aggregate" for entry in entries)
    parts = []
    for entry in entries:
        if repeated and entry.get("aggregate_name") != "median":
            continue
        if entry.get("error_occurred"):
            parts.append(f"{entry['name']}: failed ({entry.get('error_message', '')})")
            continue
        unit = entry.get("time_unit", "ns")
        text = (f"{entry['name']}: {number(entry['real_time'])} {unit} wall, "
                f"{number(entry['cpu_time'])} {unit} processor")
        counters = [f"{key}={number(value)}" for key, value in entry.items()
                    if key not in STANDARD_KEYS]
        if counters:
            text += " (" + ", ".join(counters) + ")"
        parts.append(text)
    return "; ".join(parts) if parts else "no benchmark reported"


def loads(text: pathlib.Path) -> str:
    if not text.exists():
        return ""
    found = dict(re.findall(r"^load (before|after): (\S+)", text.read_text(errors="replace"), re.M))
    return f"{found.get('before', '?')} / {found.get('after', '?')}"


def escape(cell: str) -> str:
    return cell.replace("|", "\\|").replace("\n", " ")


def table(run: pathlib.Path, bench: pathlib.Path) -> str:
    programs = sorted(path.stem for path in bench.glob("*_bench.cpp"))
    contexts = []
    rows = []
    ran = 0
    for name in programs:
        report_path = run / f"{name}.json"
        what = leading_comment(bench / f"{name}.cpp")
        if report_path.exists():
            try:
                report = json.loads(report_path.read_text(encoding="utf-8"))
                contexts.append(report.get("context", {}))
                cell = figures(report)
                ran += 1
            except json.JSONDecodeError as error:
                cell = f"output unreadable ({error.msg}): the program stopped before its end"
        else:
            cell = "not in this run"
        rows.append(f"| {name} | {escape(what)} | {escape(cell)} | {loads(run / f'{name}.txt')} |")
    machine = (run / "machine.txt").read_text(errors="replace").strip().splitlines() \
        if (run / "machine.txt").exists() else []
    head = [f"{ran} of {len(programs)} programs in one run of `bench/run-all.sh`."]
    head += [f"- {line}" for line in machine]
    if contexts:
        first = contexts[0]
        head.append(f"- machine: {first.get('host_name', '?')}, {first.get('num_cpus', '?')} cores at "
                    f"{first.get('mhz_per_cpu', '?')} MHz")
        load_values = [c["load_avg"][0] for c in contexts if c.get("load_avg")]
        if load_values:
            head.append(f"- one-minute load at the programs' starts: {min(load_values):.1f} to "
                        f"{max(load_values):.1f}")
    head += ["",
             "| Program | What it measures, its reference and goal | Figures (median of repeated runs) "
             "| Load before / after |",
             "|---|---|---|---|"]
    return "\n".join(head + rows)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("run", type=pathlib.Path)
    parser.add_argument("--readme", type=pathlib.Path, default=pathlib.Path("bench/README.md"))
    parser.add_argument("--print", action="store_true", help="print the table, leave the file")
    args = parser.parse_args()
    if not args.run.is_dir():
        print(f"bench-table: no run folder {args.run}", file=sys.stderr)
        return 2
    text = table(args.run, args.readme.parent)
    if args.print:
        print(text)
        return 0
    readme = args.readme.read_text(encoding="utf-8")
    if BEGIN not in readme or END not in readme:
        print(f"bench-table: {args.readme} has no table markers", file=sys.stderr)
        return 2
    before, rest = readme.split(BEGIN, 1)
    _, after = rest.split(END, 1)
    args.readme.write_text(before + BEGIN + "\n" + text + "\n" + END + after, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
