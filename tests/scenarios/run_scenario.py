#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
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
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import time

import scenario_checks
import sound_checks

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
# Guards, never paces: each scenario waits on its trace lines.
DEFAULT_TIMEOUT_S = 60
# A window's frames are llvmpipe's: at twice the cores' load one takes a second, and a camera
# flight that steps with the frames takes minutes.
WINDOW_TIMEOUT_S = 180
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
SIGNALS = {"SIGTERM": signal.SIGTERM, "SIGINT": signal.SIGINT, "SIGHUP": signal.SIGHUP}
# What another program does to the game's window instead of a signal (window_event.py).
WINDOW_EVENTS = {"CLOSE": "close", "DESTROY": "destroy"}
# Debian's python3-xlib is the system interpreter's, whichever runs this script.
SYSTEM_PYTHON = "/usr/bin/python3"
# The X server's screen, larger than the game's window unless data.txt's "screen:" says otherwise.
DEFAULT_SCREEN = "1280x1024"
SCREEN_SIZE = re.compile(r"^[1-9]\d{2,4}x[1-9]\d{2,4}$")
# data.txt's "signal: NAME after PATTERN".
STOP = re.compile(r"([A-Z]+)\s+after\s+(.+)")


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


def differs(root, first, second, lines=None):
    """Why the two files are not the same (None when they are): byte for byte, or in their first
    lines, which both must have."""
    paths = [os.path.join(root, first), os.path.join(root, second)]
    missing = [path for path in paths if not os.path.exists(path)]
    if missing:
        return "not written: " + ", ".join(missing)
    if lines is None:
        return None if filecmp.cmp(*paths, shallow=False) else "the files differ"
    heads = []
    for path in paths:
        with open(path, "rb") as f:
            heads.append(f.read().split(b"\n")[:int(lines)])
    for path, head in zip(paths, heads):
        if len(head) < int(lines) or head[-1] == b"":
            return f"{path} has fewer than {lines} lines"
    for number, (a, b) in enumerate(zip(*heads), 1):
        if a != b:
            return f"line {number} differs: {a.decode('utf-8', 'replace')} | {b.decode('utf-8', 'replace')}"
    return None


# The scripted hand's own words: the console script, its echo of the typing commands and the
# trace line of what it typed. What the game itself keeps is everything else.
SCRIPT_NAME = "autoexec.con"
HAND_LINE = re.compile(rb"^(TypeInto\(|TypeText\(|Typed )")


def files_holding(root, text):
    """The files below root that hold the bytes of text, as narrow or as UTF-16 text, besides
    the scripted hand's own words."""
    wide = text.decode("utf-8").encode("utf-16-le")
    for folder, _, names in os.walk(root):
        for name in names:
            if name == SCRIPT_NAME:
                continue
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                body = f.read()
            if name.endswith("-Trace.txt"):
                body = b"\n".join(line for line in body.split(b"\n") if not HAND_LINE.match(line))
            if text in body or wide in body:
                yield path


class VirtualDisplay:
    """An Xvfb server of our own, on the display number it picks; ended by its process id."""

    def __init__(self, size=DEFAULT_SCREEN):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", size + "x24", "-nolisten", "tcp"],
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

    def window_event(self, event):
        """The game's window closed or destroyed as another program does it; "" or why not."""
        done = subprocess.run([SYSTEM_PYTHON, os.path.join(HERE, "window_event.py"), event],
                              env=dict(os.environ, DISPLAY=self.name), capture_output=True, text=True)
        return "" if done.returncode == 0 else f"window {event}: {(done.stderr or done.stdout).strip()}"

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


def machine_settings(root, output):
    """machine.reg naming root/data and the output folder root/OUTPUT, which DataPath names too,
    so what one run writes the next one finds."""
    game_root = "Z:" + root.replace("/", "\\\\")
    data_path = game_root + "\\\\data/>"
    if output != "data":
        data_path += ";" + game_root + "\\\\" + output + "/>"
    return ("REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]\n"
            f'"DataPath"="{data_path}"\n"OutputDir"="{game_root}\\\\{output}"\n'
            + USER_SETTINGS.replace("REGEDIT4\n", ""))


def write_data(args, root, config, kind):
    """The installation's data (data.txt's "data:"): the demo data's copy, the session fixture's
    mission, an empty data folder, or none at all (an empty settings folder)."""
    words = kind.split()
    if words[0] == "none":
        return
    os.makedirs(os.path.join(root, "data"), exist_ok=True)
    if words[0] == "demo":
        master = os.path.join(args.work, "demo-data")
        if not os.path.isdir(master):
            fail(f"no demo data in {master}: run the prepare step (ctest runs it as scenario.data)")
        subprocess.run([args.demo_tool, "--copy-of", master, "--settings", config, "--output-dir",
                        os.path.join(root, "out"), os.path.join(root, "data")],
                       check=True, stdout=subprocess.DEVNULL)
        return
    with open(os.path.join(config, "machine.reg"), "w") as reg:
        reg.write(machine_settings(root, "out"))
    if words[0] == "fixture" and len(words) == 2:
        # The fixture tool writes into the output folder its own settings name: the data folder.
        fixture_config = os.path.join(root, "fixture-config")
        os.makedirs(fixture_config, exist_ok=True)
        with open(os.path.join(fixture_config, "machine.reg"), "w") as reg:
            reg.write(machine_settings(root, "data"))
        subprocess.run([tool(args, "make_session_fixture"), words[1]], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, ORVANTA_CONFIG_DIR=fixture_config))
    elif words[0] != "empty":
        fail(f"data: demo | fixture NAME | empty | none, not {kind}")


def install(args, folder, root, settings, port, again):
    """The copy's installation in root: its data, its settings, its script. A later round in the
    same installation (again) only gets its own script and a fresh trace log."""
    config = os.path.join(root, "config")
    out = os.path.join(root, "out")
    if again:
        trace = find_trace(out)
        if trace:
            os.remove(trace)
    else:
        os.makedirs(config, exist_ok=True)
        write_data(args, root, config, one(settings, "data", "demo"))
        os.makedirs(out, exist_ok=True)
        if one(settings, "settings", "kept") != "fresh":
            user = USER_SETTINGS + (NO_INTRO if one(settings, "intro", "off") == "off" else "")
            with open(os.path.join(config, "user.reg"), "w") as reg:
                reg.write(user)
    drive = os.path.join(folder, "drive.con")
    if os.path.exists(drive):
        script = console_script(drive, read_ids()).replace("$PORT", str(port))
        with open(os.path.join(root, "data", "autoexec.con"), "w") as autoexec:
            autoexec.write(script)
    return config


def tool(args, name):
    if name not in args.tools:
        fail(f"no program {name}: give it to the runner as --tool {name}=PATH")
    return args.tools[name]


def placed(text, root, home):
    """$SOURCE, $DATA, $OUT and $SCENARIO in a value: the source tree, the installation's data and
    output folders, and the folder of the run's copies (the scenario's installation)."""
    places = {"$SOURCE": SOURCE, "$DATA": os.path.join(root, "data"), "$OUT": os.path.join(root, "out"),
              "$SCENARIO": home}
    return re.sub(r"\$[A-Z]+", lambda m: places.get(m.group(0), m.group(0)), text)


def command_line(args, settings, root, home):
    """The game and its arguments, or data.txt's "program: NAME ARGS"."""
    program = one(settings, "program")
    if program is None:
        return [args.game] + placed(one(settings, "args", ""), root, home).split()
    words = placed(program, root, home).split()
    return (words if os.path.sep in words[0] else [tool(args, words[0])] + words[1:])


def free_port():
    """A UDP port nobody uses now, for the copies of a network scenario to meet at."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Copy:
    """One process of the scenario: the game (or data.txt's program), the scenario's own or a peer
    in a folder of its own."""

    def __init__(self, args, name, folder, root, settings, port, window, lobby, again=False, home=None):
        self.name, self.folder, self.root = name, folder, root
        home = home or root
        self.expected = scenario_checks.read_expectations(os.path.join(folder, "expect.txt"))
        self.out = os.path.join(root, "out")
        self.program = one(settings, "program") is not None
        config = install(args, folder, root, settings, port, again)
        env = dict(os.environ, ORVANTA_CONFIG_DIR=config, ORVANTA_NET_BIND="127.0.0.1")
        if lobby is not None:
            with open(os.path.join(config, "user.reg"), "a") as reg:
                reg.write(lobby.settings())
            env["ORVANTA_LOBBY_PORT"] = lobby.port
        # Each copy in a window has an X server of its own, as each player has a screen: the
        # window that has the keyboard is the one its player types into.
        screen = one(settings, "screen", DEFAULT_SCREEN)
        if not SCREEN_SIZE.match(screen):
            fail(f"{name}/data.txt: screen: WIDTHxHEIGHT, not {screen}")
        self.display = VirtualDisplay(screen) if window else None
        if self.display is not None:
            env.update(DISPLAY=self.display.name, ORVANTA_VIDEO="sdl", LIBGL_ALWAYS_SOFTWARE="1",
                       SDL_AUDIODRIVER="dummy")
        else:
            env.pop("DISPLAY", None)
            env["ORVANTA_VIDEO"] = "headless"
        self.mix = None
        if wants_sound(settings, folder):
            self.mix = os.path.join(root, "mix.raw")
            env.update(ORVANTA_AUDIO="sdl", SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=self.mix)
        env.update((key, placed(value, root, home)) for key, value in environment(settings).items())
        self.output = os.path.join(root, "output.txt")
        with open(self.output, "wb") as output:
            self.process = subprocess.Popen(command_line(args, settings, root, home), env=env, stdout=output,
                                            stderr=subprocess.STDOUT, cwd=root)
        self.ended_at = None
        self.hand = XdoHand(os.path.join(folder, "xdo.txt"), self.display, self)

    def running(self):
        if self.process.poll() is None:
            return True
        if self.ended_at is None:
            self.ended_at = time.monotonic()
        return False

    def log(self):
        """The trace log of the game; the output of another program."""
        return self.output if self.program else find_trace(self.out)

    def lines(self):
        return trace_lines(self.log())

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

    def close_display(self):
        """After the game: a game whose display goes first is ended by Xlib's exit."""
        if self.display is not None:
            self.display.close()

    def report(self):
        lines = [line for line in self.lines() if line]
        print(f"  last 30 {'output' if self.program else 'trace'} lines of {self.name} ({self.log()}):")
        for line in lines[-30:]:
            print("    " + line)
        print(f"  output: {self.output}")


def wants_sound(settings, folder):
    return one(settings, "sound", "no") == "yes" or os.path.exists(os.path.join(folder, "sound.txt"))


def environment(settings):
    """data.txt's "env: NAME=VALUE" lines."""
    values = {}
    for line in settings.get("env", []):
        key, sep, value = line.partition("=")
        if not sep:
            fail(f"env: NAME=VALUE, not {line}")
        values[key.strip()] = value.strip()
    return values


# "$NAME" in an xdo.txt line: a named group of a wait's match ("$" alone, as in "^Orvanta$", stays).
XDO_VALUE = re.compile(r"\$([A-Za-z_]\w*)")


class XdoHand:
    """xdo.txt: xdotool lines played on the copy's X server in turn, for the input the console
    cannot give (a program other than the game, a key held through the intro). "wait PATTERN"
    holds the lines after it until the copy's log has a line matching the pattern, written since
    the xdotool line before it was played; the named groups of a "~ " pattern's match stand for
    "$NAME" in the lines after it (a place the game traced, moved to by the mouse)."""

    def __init__(self, path, display, copy):
        self.steps = []
        self.copy = copy
        if not os.path.exists(path):
            return
        if display is None:
            fail(f"{path} needs a window: \"window: yes\" in data.txt")
        self.env = dict(os.environ, DISPLAY=display.name)
        with open(path) as script:
            for line in script:
                line = line.strip()
                if line and not line.startswith("#"):
                    self.steps.append(line)
        self.seen = 0
        self.values = {}

    def play(self, deadline):
        """Plays the lines that need no wait; a problem as text, or None."""
        while self.steps:
            step = self.steps[0]
            if step.startswith("wait "):
                pattern = scenario_checks.Pattern(step[5:])
                found = next((match for match in map(pattern.regex.search, self.copy.lines()[self.seen:]) if match),
                             None)
                if found is None:
                    return None
                self.values.update(found.groupdict())
            elif step.startswith("mixed "):
                problem, waiting = self.mixed(step)
                if problem or waiting:
                    return problem
            else:
                missing = [name for name in XDO_VALUE.findall(step) if name not in self.values]
                if missing:
                    return f"xdo.txt: xdotool {step}: no wait before it gave ${missing[0]}"
                words = [XDO_VALUE.sub(lambda name: self.values[name.group(1)], word) for word in shlex.split(step)]
                # A line the program is writing now is read again whole at the next wait.
                self.seen = max(0, len(self.copy.lines()) - 1)
                try:
                    done = subprocess.run(["xdotool"] + words, env=self.env, capture_output=True,
                                          timeout=max(1.0, deadline - time.monotonic()))
                except subprocess.TimeoutExpired:
                    return f"xdo.txt: still waiting on: xdotool {step}"
                if done.returncode != 0:
                    return f"xdo.txt: xdotool {step}: {done.stderr.decode(errors='replace').strip()}"
            self.steps.pop(0)
        return None

    def mixed(self, step):
        """"mixed FRAME SECONDS": (a problem, whether to wait) until the game's sound output has
        gone SECONDS on past its output frame FRAME, so a key waits on what the game has played,
        however slowly a loaded machine lets it play."""
        words = step.split()
        if len(words) != 3:
            return f"xdo.txt: mixed FRAME SECONDS, not {step}", False
        frame = XDO_VALUE.sub(lambda name: self.values.get(name.group(1), "?"), words[1])
        if not frame.isdigit():
            return f"xdo.txt: {step}: no wait before it gave the frame", False
        if self.copy.mix is None:
            return f"xdo.txt: {step}: the copy has no sound (\"sound: yes\")", False
        wanted = (int(frame) + int(float(words[2]) * sound_checks.RATE)) * 4
        written = os.path.getsize(self.copy.mix) if os.path.exists(self.copy.mix) else 0
        return None, written < wanted

    def left(self):
        return self.steps[0] if self.steps else None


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
            r"^\S+Z listening on port (\d+)$")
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


# Keys that check one round's result: a later round in the same installation has its own.
ROUND_CHECKS = ("file", "holds", "check", "empty", "peer", "says")
# Keys of a round's play as a whole, not of each copy in it.
PLAY_KEYS = ("before", "end-when", "signal", "stop-within", "timeout", "lobby")
# How often "end-when:" looks whether the round may end.
END_WHEN_PERIOD_S = 2
# Keys of the scenario as a whole, not of a round.
SCENARIO_KEYS = ("next", "variant", "same")


class Round:
    """One play of a scenario: its own; a later run in its installation ("next: NAME", from the
    subfolder NAME); or a variant ("variant: NAME [window] [ENV=VALUE ...]", the scenario once more
    in an installation of its own, below variants/NAME)."""

    def __init__(self, name, folder, root, settings, again=False):
        self.name, self.folder, self.root, self.settings, self.again = name, folder, root, settings, again
        self.window_checks = scenario_checks.read_window_checks(os.path.join(folder, "window.txt"))
        self.sound_checks = sound_checks.read_sound_checks(os.path.join(folder, "sound.txt"))
        # What another program does to the window needs one.
        stop = STOP.match(one(settings, "signal", ""))
        self.window = one(settings, "window", "no") == "yes" or bool(self.window_checks) \
            or bool(stop and stop.group(1) in WINDOW_EVENTS)


def rounds_of(name, folder, root, settings):
    own = {key: values for key, values in settings.items() if key not in SCENARIO_KEYS}
    rounds = [Round(name, folder, root, own)]
    for later in settings.get("next", []):
        later_folder = os.path.join(folder, later)
        later_settings = {key: values for key, values in own.items() if key not in ROUND_CHECKS}
        later_settings.update(read_settings(os.path.join(later_folder, "data.txt")))
        rounds.append(Round(f"{name}/{later}", later_folder, root, later_settings, again=True))
    for variant in settings.get("variant", []):
        words = variant.split()
        changed = {key: list(values) for key, values in own.items()}
        for word in words[1:]:
            if word == "window":
                changed["window"] = ["yes"]
            elif "=" in word:
                changed.setdefault("env", []).append(word)
            else:
                fail(f"{name}/data.txt: variant: NAME [window] [ENV=VALUE ...], not {variant}")
        rounds.append(Round(f"{name}/{words[0]}", folder, os.path.join(root, "variants", words[0]), changed))
    return rounds


def peer_settings(settings, peer_folder):
    """A peer plays with the scenario's settings, its own data.txt's keys in their place."""
    own = {key: values for key, values in settings.items() if key not in ROUND_CHECKS + PLAY_KEYS}
    own.update(read_settings(os.path.join(peer_folder, "data.txt")))
    return own


def run_script(folder, root, line):
    """A Python script of the scenario's folder (or $SOURCE/...) with its arguments, run in root:
    (passed, output)."""
    words = placed(line, root, root).split()
    done = subprocess.run([sys.executable, os.path.join(folder, words[0])] + words[1:], cwd=root,
                          capture_output=True, text=True)
    return done.returncode == 0, (done.stdout + done.stderr).strip()


def play(args, round_, port):
    """Plays one round; (problems, its copies, a screenshot's path or None)."""
    name, folder, root, settings = round_.name, round_.folder, round_.root, round_.settings
    timeout = float(one(settings, "timeout", WINDOW_TIMEOUT_S if round_.window else DEFAULT_TIMEOUT_S))
    stop = one(settings, "signal")
    stop_signal, stop_after = None, None
    if stop:
        m = STOP.match(stop)
        if not m or m.group(1) not in list(SIGNALS) + list(WINDOW_EVENTS):
            fail(f"{name}/data.txt: signal: SIGTERM|SIGINT|SIGHUP|CLOSE|DESTROY after PATTERN")
        stop_signal, stop_after = m.group(1), scenario_checks.Pattern(m.group(2))
    dump_wanted = scenario_checks.wants_window_dump(round_.window_checks)
    started = time.monotonic()
    problems = []
    screenshot = None
    signalled_at = None
    copies = []
    lobby = None
    end_when, end_looked_at = one(settings, "end-when"), started
    try:
        os.makedirs(root, exist_ok=True)
        for line in settings.get("before", []):
            passed, output = run_script(folder, root, line)
            if not passed:
                fail(f"{name}: before: {line}: {output}")
        if one(settings, "lobby", "no") == "yes":
            lobby = DemoLobby(args, root)
        copies.append(Copy(args, name, folder, root, settings, port, round_.window, lobby, round_.again))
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
                    peer_folder = os.path.join(folder, peer_name)
                    copies.append(Copy(args, f"{name}/{peer_name}", peer_folder, os.path.join(root, "peers", peer_name),
                                       peer_settings(settings, peer_folder), port, round_.window, lobby, home=root))
            for copy in copies:
                if copy.running():
                    problem = copy.hand.play(started + timeout)
                    if problem:
                        problems.append(f"{copy.name}: {problem}")
            if problems:
                break
            # The window as the X server shows it, read back while the game still runs, once it
            # has taken its first shot; before any signal the scenario sends on that line.
            if dump_wanted and main.running() and any(line.startswith("Screenshot") for line in main.lines()):
                main.display.window_dump(os.path.join(main.out, scenario_checks.WINDOW_DUMP))
                main.display.screenshot(os.path.join(main.out, scenario_checks.SCREEN_DUMP))
                dump_wanted = False
            if end_when is not None and time.monotonic() - end_looked_at >= END_WHEN_PERIOD_S:
                end_looked_at = time.monotonic()
                if run_script(folder, root, end_when)[0]:
                    for copy in copies:
                        copy.end()
                    break
            if stop_signal is not None and signalled_at is None and main.running():
                if any(stop_after.matches(line) for line in main.lines()):
                    signalled_at = time.monotonic()
                    if stop_signal in WINDOW_EVENTS:
                        refused = main.display.window_event(WINDOW_EVENTS[stop_signal])
                        if refused:
                            problems.append(refused)
                            break
                    else:
                        main.process.send_signal(SIGNALS[stop_signal])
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
        for copy in copies:
            if copy.display is not None and copy.running():
                shot = copy.display.screenshot(os.path.join(copy.root, "failure.xwd"))
                screenshot = screenshot or shot
    finally:
        for copy in copies:
            copy.end()
            copy.close_display()
        if lobby is not None:
            lobby.close()

    main = copies[0]
    expected_status = int(one(settings, "exit", "0"))
    for copy in copies:
        if not problems and copy.process.returncode != expected_status:
            problems.append(f"{copy.name}: exit status {copy.process.returncode}, expected {expected_status}")
        missing = scenario_checks.first_unmet(copy.expected, copy.lines())
        if missing is not None:
            if missing.startswith("? "):
                problems.append(f"{copy.name}: expected condition not met: {missing}")
            else:
                problems.append(f"{copy.name}: expected {'output' if copy.program else 'trace'} line not seen: {missing}")
        if copy.hand.left() is not None:
            problems.append(f"{copy.name}: xdo.txt not played from: {copy.hand.left()}")
    limit = one(settings, "stop-within")
    if signalled_at is not None and limit is not None and main.ended_at is not None \
            and main.ended_at - signalled_at > float(limit):
        problems.append(f"ended {main.ended_at - signalled_at:.1f} s after the signal, expected within {limit} s")
    problems += scenario_checks.check_files(settings, root)
    for line in settings.get("check", []):
        passed, output = run_script(folder, root, line)
        if not passed:
            problems.append(f"check {line}: {output}")
    if main.mix is not None:
        problems += sound_checks.check_sound(round_.sound_checks, main.mix, main.lines())
    with open(os.path.join(root, "output.txt"), "rb") as output:
        said = output.read().decode("utf-8", "replace")
    for text in settings.get("says", []):
        if text not in said:
            problems.append(f"the game's output does not say: {text}")
    for secret in settings.get("secret", []):
        for holder in files_holding(root, secret.encode("utf-8")):
            problems.append(f"{os.path.relpath(holder, root)} holds the secret {secret}")
    if not problems:
        problems += scenario_checks.check_window(round_.window_checks, main.out, folder, args.update_goldens)
    if screenshot is None:
        screenshot = scenario_checks.last_screenshot(main.out)
    return problems, copies, screenshot


def run(args):
    folder = os.path.abspath(args.scenario)
    name = os.path.basename(folder.rstrip("/"))
    settings = read_settings(os.path.join(folder, "data.txt"))
    root = os.path.join(args.work, name)
    rounds = rounds_of(name, folder, root, settings)
    shutil.rmtree(root, ignore_errors=True)
    started = time.monotonic()
    problems, copies, screenshot = [], [], None
    port = free_port()
    for round_ in rounds:
        problems, copies, screenshot = play(args, round_, port)
        if problems:
            if len(rounds) > 1:
                problems.insert(0, f"in the run {round_.name}:")
            break
    if not problems:
        for pair in settings.get("same", []):
            problem = differs(root, *pair.split())
            if problem:
                problems.append(f"{pair}: {problem}")
    seconds = time.monotonic() - started

    if problems:
        print(f"scenario {name} FAILED after {seconds:.1f} s")
        for problem in problems:
            print("  " + problem)
        for copy in copies:
            copy.report()
        windowed = any(round_.window for round_ in rounds)
        print(f"  screenshot: {screenshot or ('none' if windowed else 'none (headless run)')}")
        return 1
    print(f"scenario {name} passed in {seconds:.1f} s")
    # CI reads only a failed scenario's folder; the passed ones' data copies would add up to
    # gigabytes over the set.
    if os.environ.get("CI") == "true":
        shutil.rmtree(root, ignore_errors=True)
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
    parser.add_argument("--tool", action="append", default=[], metavar="NAME=PATH",
                        help="a program data.txt's \"program:\" or \"data: fixture\" may name")
    parser.add_argument("--update-goldens", action="store_true",
                        help="write window.txt's golden regions from this run's screenshots")
    args = parser.parse_intermixed_args()
    args.game, args.demo_tool, args.work = (os.path.abspath(p) for p in (args.game, args.demo_tool, args.work))
    args.lobby_server, args.lobby_probe = (os.path.abspath(p) if p else p for p in (args.lobby_server, args.lobby_probe))
    args.tools = dict((name, os.path.abspath(path)) for name, _, path in (t.partition("=") for t in args.tool))
    if args.action == "prepare":
        return prepare(args)
    if not args.scenario:
        fail("run needs a scenario folder")
    return run(args)


if __name__ == "__main__":
    sys.exit(main())
