#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints what the last ctest run of a build tree cost: the slowest entries, then each test
program's entries summed, from the times ctest keeps in Testing/Temporary/CTestCostData.txt.
Usage: ctest-costs.py BUILD_TREE [SLOWEST]"""
import collections
import pathlib
import sys


def read_costs(tree):
    costs = {}
    path = pathlib.Path(tree) / "Testing" / "Temporary" / "CTestCostData.txt"
    if not path.exists():
        return costs
    for line in path.read_text().splitlines():
        if line.strip() == "---":
            break
        fields = line.rsplit(" ", 2)
        if len(fields) == 3:
            costs[fields[0]] = float(fields[2])
    return costs


def main():
    tree = sys.argv[1]
    slowest = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    costs = read_costs(tree)
    if not costs:
        print(f"no ctest times in {tree}")
        return
    print(f"\nslowest ctest entries of {tree} (seconds)")
    for name, seconds in sorted(costs.items(), key=lambda item: -item[1])[:slowest]:
        print(f"  {name:<44} {seconds:9.1f}")
    programs = collections.defaultdict(lambda: [0, 0.0])
    for name, seconds in costs.items():
        program = programs[name.split("/")[0]]
        program[0] += 1
        program[1] += seconds
    print(f"test programs of {tree}: entries, seconds summed")
    for name, (entries, seconds) in sorted(programs.items(), key=lambda item: -item[1][1]):
        print(f"  {name:<36} {entries:4d} {seconds:9.1f}")
    print(f"  {'all':<36} {len(costs):4d} {sum(costs.values()):9.1f}")


main()
