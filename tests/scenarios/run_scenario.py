#!/usr/bin/env python3
"""Plays one scenario folder in the game binary and checks its trace (see README.md).

  run_scenario.py prepare --game BIN --demo-tool TOOL --work DIR
      writes the demo data set once into DIR/demo-data (the scenarios copy it)
  run_scenario.py run --game BIN --demo-tool TOOL --work DIR SCENARIO_FOLDER
      plays the scenario in DIR/<name>; exit status 0 when it passed
"""
import argparse
import filecmp
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import time

import scenario_checks

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
# Guards, never paces: each scenario waits on its trace lines.
DEFAULT_TIMEOUT_S = 60
EXIT_GUARD_S = 10
# The texture offsets as set by hand, so that no run spends seconds measuring them.
USER_SETTINGS = r"""REGEDIT4

[Software\Carrowmede\Kestrelbane\BaseGame\Graphics\Textures]
"ManualAdjust"=dword:00000001
"""
NO_INTRO = r"""
[Software\Carrowmede\Kestrelbane\BaseGame\Intro]
"ShowOnStart"=dword:00000000
"""
# What SDL2's disk driver mixes the sound of a "sound: heard" scenario into, below out/.
MIX = "mix.raw"
SIGNALS = {"SIGTERM": signal.SIGTERM, "SIGINT": signal.SIGINT, "SIGHUP": signal.SIGHUP}


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(2)


def read_ids():
    """The symbolic ids of the program's dialog templates and controls."""
    ids = {}
    with open(os.path.join(SOURCE, "resources", "dialog_ids.h")) as header:
        for line in header:
            m = re.match(r"#define\s+(ID\w+)\s+(\S+)", line)
            if m:
                ids[m.group(1)] = str(int(m.group(2), 0))
    return ids


def console_script(drive_path, ids):
    """drive.con with IDD_/IDC_/IDOK names put as numbers, as the console reads them."""
    with open(drive_path) as drive:
        text = drive.read()

    def number(m):
        if m.group(0) not in ids:
            fail(f"{drive_path}: unknown id {m.group(0)}")
        return ids[m.group(0)]

    # The console knows no comments: those lines stay here.
    text = "".join(line for line in text.splitlines(True) if not line.lstrip().startswith("#"))
    return re.sub(r"\bID[A-Z]*_\w+\b|\bIDOK\b|\bIDCANCEL\b", number, text)


def read_settings(path):
    """data.txt: "key: value" lines; keys may repeat."""
    settings = {}
    if not os.path.exists(path):
        return settings
    with open(path) as data:
        for number, line in enumerate(data, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            key, sep, value = line.partition(":")
            if not sep:
                fail(f"{path}:{number}: not a \"key: value\" line")
            settings.setdefault(key.strip(), []).append(value.strip())
    return settings


def one(settings, key, default=None):
    values = settings.get(key)
    return values[-1] if values else default


def find_trace(out):
    if not os.path.isdir(out):
        return None
    for name in sorted(os.listdir(out)):
        if name.endswith("-Trace.txt"):
            return os.path.join(out, name)
    return None


def trace_lines(path):
    if path is None or not os.path.exists(path):
        return []
    with open(path, "rb") as trace:
        return trace.read().decode("cp1252", "replace").replace("\r\n", "\n").split("\n")


class VirtualDisplay:
    """An Xvfb server of our own, on the display number it picks; ended by its process id."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as answer:
            number = answer.readline().strip()
        if not number:
            self.close()
            fail("Xvfb did not start")
        self.name = ":" + number

    def screenshot(self, path):
        subprocess.run(["xwd", "-root", "-silent", "-display", self.name, "-out", path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        return path if os.path.exists(path) else None

    def window_dump(self, path):
        """The X server's picture of the game's window, found by the title the language table gives it."""
        subprocess.run(["xwd", "-silent", "-display", self.name, "-name", "Orvanta", "-out", path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()


def prepare(args):
    master = os.path.join(args.work, "demo-data")
    shutil.rmtree(master, ignore_errors=True)
    os.makedirs(args.work, exist_ok=True)
    subprocess.run([args.demo_tool, master], check=True, stdout=subprocess.DEVNULL)
    # The splash picture stands beside the program, not in the data folder.
    wdfiles = os.path.join(os.path.dirname(args.game), "wdfiles")
    os.makedirs(wdfiles, exist_ok=True)
    shutil.copy(os.path.join(master, "wdfiles", "spg.wd1"), os.path.join(wdfiles, "spg.wd1"))
    return 0


def install(args, folder, root, settings, port):
    """The copy's installation in root: the demo data's copy, its settings, its script."""
    os.makedirs(os.path.join(root, "out"), exist_ok=True)
    config = os.path.join(root, "config")
    master = os.path.join(args.work, "demo-data")
    if not os.path.isdir(master):
        fail(f"no demo data in {master}: run the prepare step (ctest runs it as scenario.data)")
    subprocess.run([args.demo_tool, "--copy-of", master, "--settings", config, "--output-dir",
                    os.path.join(root, "out"), os.path.join(root, "data")],
                   check=True, stdout=subprocess.DEVNULL)
    user = USER_SETTINGS + (NO_INTRO if one(settings, "intro", "off") == "off" else "")
    with open(os.path.join(config, "user.reg"), "w") as reg:
        reg.write(user)
    script = console_script(os.path.join(folder, "drive.con"), read_ids()).replace("$PORT", str(port))
    with open(os.path.join(root, "data", "autoexec.con"), "w") as autoexec:
        autoexec.write(script)
    return config


def free_port():
    """A UDP port nobody uses now, for the copies of a network scenario to meet at."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Copy:
    """One game process of the scenario: the scenario's own, or a peer in a folder of its own."""

    def __init__(self, args, name, folder, root, settings, port, display, lobby):
        self.name, self.folder, self.root = name, folder, root
        self.expected = scenario_checks.read_expectations(os.path.join(folder, "expect.txt"))
        self.out = os.path.join(root, "out")
        config = install(args, folder, root, settings, port)
        env = dict(os.environ, ORVANTA_CONFIG_DIR=config, ORVANTA_NET_BIND="127.0.0.1")
        if lobby is not None:
            with open(os.path.join(config, "user.reg"), "a") as reg:
                reg.write(lobby.settings())
            env["ORVANTA_LOBBY_PORT"] = lobby.port
        if display is not None:
            env.update(DISPLAY=display.name, ORVANTA_VIDEO="sdl", LIBGL_ALWAYS_SOFTWARE="1",
                       SDL_AUDIODRIVER="dummy")
        else:
            env.pop("DISPLAY", None)
            env["ORVANTA_VIDEO"] = "headless"
        if one(settings, "sound", "off") == "heard":
            env.update(ORVANTA_AUDIO="sdl", SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(self.out, MIX))
        command = [args.game] + one(settings, "args", "").split()
        with open(os.path.join(root, "output.txt"), "wb") as output:
            self.process = subprocess.Popen(command, env=env, stdout=output, stderr=subprocess.STDOUT, cwd=root)
        self.ended_at = None

    def running(self):
        if self.process.poll() is None:
            return True
        if self.ended_at is None:
            self.ended_at = time.monotonic()
        return False

    def lines(self):
        return trace_lines(find_trace(self.out))

    def end(self):
        """Ended by its process id: asked first, killed when it does not go."""
        if self.process.poll() is not None:
            return
        self.process.terminate()
        try:
            self.process.wait(EXIT_GUARD_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def report(self):
        lines = [line for line in self.lines() if line]
        print(f"  last 30 trace lines of {self.name} ({find_trace(self.out)}):")
        for line in lines[-30:]:
            print("    " + line)
        print(f"  game output: {os.path.join(self.root, 'output.txt')}")


class DemoLobby:
    """Our lobby server on 127.0.0.1 with the demo's two residents, as run-game.sh --demo --lobby
    starts them: Rowan hosts "Evening duel", Maren greets the first user to come into the channel.
    Ended by their process ids."""

    def __init__(self, args, root):
        self.folder = os.path.join(root, "lobby")
        os.makedirs(self.folder)
        open(os.path.join(self.folder, "accounts.txt"), "w").close()
        self.processes = []
        demo = os.path.join(args.work, "demo-data")
        self.port = self.start(
            "server", [args.lobby_server, "--port", "0", "--accounts", os.path.join(self.folder, "accounts.txt"),
                       "--account", "Maren", "--account", "Rowan", "--banners", os.path.join(demo, "LobbyBanners"),
                       "--ladders", os.path.join(SOURCE, "data", "demo", "lobby_ladders.txt"),
                       "--whois", os.path.join(SOURCE, "data", "demo", "lobby_whois.txt")],
            r"^listening on port (\d+)$")
        self.start("rowan", [args.lobby_probe, "--port", self.port, "--linger", "session", "Rowan", "any",
                             "host=Evening duel"], r"^game listed Evening duel")
        self.start("maren", [args.lobby_probe, "--port", self.port, "--linger", "session", "Maren", "any",
                             "wait-arrival", "say=Hello and welcome! Rowan hosts a duel: see Games."], r"^logged in")

    def start(self, name, command, ready):
        """The program, once its output says it is ready: the pattern's first group, if any."""
        path = os.path.join(self.folder, name + ".txt")
        with open(path, "w") as output:
            process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)
        self.processes.append(process)
        deadline = time.monotonic() + EXIT_GUARD_S
        while time.monotonic() < deadline and process.poll() is None:
            with open(path) as text:
                m = re.search(ready, text.read(), re.M)
            if m:
                return m.group(1) if m.groups() else ""
            try:
                process.wait(0.05)
            except subprocess.TimeoutExpired:
                pass
        self.close()
        with open(path) as text:
            fail(f"the lobby's {name} did not start:\n{text.read()}")

    def settings(self):
        """The user settings' list of servers: only "Loopback" at 127.0.0.1."""
        return ('\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\Network\\Palivex]\n'
                '"AddressIP"="\\"Loopback\\" \\"127.0.0.1\\""\n')

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(EXIT_GUARD_S)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def run(args):
    folder = os.path.abspath(args.scenario)
    name = os.path.basename(folder.rstrip("/"))
    settings = read_settings(os.path.join(folder, "data.txt"))
    window_checks = scenario_checks.read_window_checks(os.path.join(folder, "window.txt"))
    window = one(settings, "window", "no") == "yes" or bool(window_checks)
    timeout = float(one(settings, "timeout", DEFAULT_TIMEOUT_S))
    stop = one(settings, "signal")
    stop_signal, stop_after = None, None
    if stop:
        m = re.match(r"(SIG[A-Z]+)\s+after\s+(.+)", stop)
        if not m or m.group(1) not in SIGNALS:
            fail(f"{name}/data.txt: signal: SIGTERM|SIGINT|SIGHUP after PATTERN")
        stop_signal, stop_after = SIGNALS[m.group(1)], scenario_checks.Pattern(m.group(2))
    root = os.path.join(args.work, name)
    port = free_port()

    display = VirtualDisplay() if window else None
    dump_wanted = scenario_checks.wants_window_dump(window_checks)
    started = time.monotonic()
    problems = []
    screenshot = None
    signalled_at = None
    copies = []
    lobby = None
    try:
        shutil.rmtree(root, ignore_errors=True)
        if one(settings, "lobby", "no") == "yes":
            lobby = DemoLobby(args, root)
        copies.append(Copy(args, name, folder, root, settings, port, display, lobby))
        main = copies[0]
        # "peer: NAME [after PATTERN]": a copy played from the folder NAME, started at once or once
        # the scenario's own copy wrote a line matching the pattern.
        waiting = []
        for peer in settings.get("peer", []):
            peer_name, _, after = peer.partition(" after ")
            waiting.append((peer_name.strip(), scenario_checks.Pattern(after.strip()) if after else None))
        while any(copy.running() for copy in copies):
            for peer_name, after in list(waiting):
                if after is None or any(after.matches(line) for line in main.lines()):
                    waiting.remove((peer_name, after))
                    copies.append(Copy(args, f"{name}/{peer_name}", os.path.join(folder, peer_name),
                                       os.path.join(root, "peers", peer_name), settings, port, display, lobby))
            # The window as the X server shows it, read back while the game still runs, once it
            # has taken its first shot; before any signal the scenario sends on that line.
            if dump_wanted and main.running() and any(line.startswith("Screenshot") for line in main.lines()):
                display.window_dump(os.path.join(main.out, scenario_checks.WINDOW_DUMP))
                dump_wanted = False
            if stop_signal is not None and signalled_at is None and main.running():
                if any(stop_after.matches(line) for line in main.lines()):
                    main.process.send_signal(stop_signal)
                    signalled_at = time.monotonic()
            if signalled_at is not None and main.running() and time.monotonic() - signalled_at > EXIT_GUARD_S:
                problems.append(f"still running {EXIT_GUARD_S} s after the signal")
                break
            if time.monotonic() - started > timeout:
                problems.append("still running after {:.0f} s: {}".format(
                    timeout, ", ".join(copy.name for copy in copies if copy.running())))
                break
            # A copy may end between the loop's test and this wait; then there is nothing to wait on.
            still_running = next((copy for copy in copies if copy.running()), None)
            if still_running is None:
                continue
            try:
                still_running.process.wait(0.1)
            except subprocess.TimeoutExpired:
                pass
        for peer_name, after in waiting:
            problems.append(f"{name}/{peer_name} never started: no line {after.text}")
        if display is not None and any(copy.running() for copy in copies):
            screenshot = display.screenshot(os.path.join(root, "failure.xwd"))
    finally:
        for copy in copies:
            copy.end()
        if lobby is not None:
            lobby.close()
        if display is not None:
            display.close()
    seconds = time.monotonic() - started

    main = copies[0]
    expected_status = int(one(settings, "exit", "0"))
    for copy in copies:
        if not problems and copy.process.returncode != expected_status:
            problems.append(f"{copy.name}: exit status {copy.process.returncode}, expected {expected_status}")
        missing = scenario_checks.first_unmet(copy.expected, copy.lines())
        if missing is not None:
            what = "expected condition not met" if missing.startswith("? ") else "expected trace line not seen"
            problems.append(f"{copy.name}: {what}: {missing}")
    limit = one(settings, "stop-within")
    if signalled_at is not None and limit is not None and main.ended_at is not None \
            and main.ended_at - signalled_at > float(limit):
        problems.append(f"ended {main.ended_at - signalled_at:.1f} s after the signal, expected within {limit} s")
    for pair in settings.get("same", []):
        first, second = (os.path.join(root, path) for path in pair.split())
        if not (os.path.exists(first) and os.path.exists(second)) or not filecmp.cmp(first, second, shallow=False):
            problems.append(f"files differ or are missing: {pair}")
    if one(settings, "sound", "off") == "heard" and not scenario_checks.heard(os.path.join(main.out, MIX)):
        problems.append(f"the game's sound was silent: {os.path.join(main.out, MIX)}")
    for path in settings.get("file", []):
        if not os.path.exists(os.path.join(root, path)):
            problems.append(f"expected file not written: {path}")
    if not problems:
        problems += scenario_checks.check_window(window_checks, main.out, folder, args.update_goldens)
    if screenshot is None:
        screenshot = scenario_checks.last_screenshot(main.out)

    if problems:
        print(f"scenario {name} FAILED after {seconds:.1f} s")
        for problem in problems:
            print("  " + problem)
        for copy in copies:
            copy.report()
        print(f"  screenshot: {screenshot or ('none (headless run)' if display is None else 'none')}")
        return 1
    print(f"scenario {name} passed in {seconds:.1f} s")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("action", choices=["prepare", "run"])
    parser.add_argument("scenario", nargs="?")
    parser.add_argument("--game", required=True)
    parser.add_argument("--demo-tool", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--lobby-server", default="", help="our lobby server, for scenarios with \"lobby: yes\"")
    parser.add_argument("--lobby-probe", default="", help="the lobby probe, the lobby's resident users")
    parser.add_argument("--update-goldens", action="store_true",
                        help="write window.txt's golden regions from this run's screenshots")
    args = parser.parse_intermixed_args()
    args.game, args.demo_tool, args.work = (os.path.abspath(p) for p in (args.game, args.demo_tool, args.work))
    args.lobby_server, args.lobby_probe = (os.path.abspath(p) if p else p for p in (args.lobby_server, args.lobby_probe))
    if args.action == "prepare":
        return prepare(args)
    if not args.scenario:
        fail("run needs a scenario folder")
    return run(args)


if __name__ == "__main__":
    sys.exit(main())
