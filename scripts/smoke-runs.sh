#!/usr/bin/env bash
# The smoke runs that are not scenarios (tests/scenarios) yet, called by run-smoke.sh after them:
# the game and the tools in real windows under Xvfb driven by xdotool (among them the three that
# prove the real X input path: the player menu's field clicked and typed into, the main menu's
# Exit answered by a real mouse and keyboard, and the close a window manager sends), the sound
# heard through SDL2's disk driver, two or more copies of the game over the network, the lobby
# server with its residents, and the runs that compare two runs' files.
# The first run on empty user settings writes the graphics settings and makes its device on them
# (null headless, GL under SDL2) with the first frame's clear read back. Then a session on the
# fixture mission and in the next run; the demo mission headless twice and under the SDL2 back end
# twice, whose saves must equal each other; a profile through the command line kept by the next
# run; the player menu and the main menu's Exit in the game's window by xdotool; the chat entry,
# net voice, buildings, groups and the command popup, the interface's keys, the
# water, and the duel at tick 1,400 with the engine statistics; two copies hosting and joining
# through the multiplayer screens in their windows and playing the same skirmish; the online
# lobby; the demo duel ended by each termination signal and by the window's close under SDL2, and
# the display lost under the game (its window destroyed by another program). Also
# level_view and ui_view in their windows.
# ORVANTA_GAME names a game binary to run instead of building one, ORVANTA_FIXTURE_TOOL and
# ORVANTA_DEMO_TOOL the data tools, ORVANTA_LEVEL_VIEW the level viewer, ORVANTA_UI_VIEW the
# interface viewer, ORVANTA_SOUND_PROBE the sound probe, ORVANTA_LOBBY_SERVER our lobby server
# and ORVANTA_LOBBY_PROBE the lobby probe, its resident users. Names of the script's run functions as
# arguments run only those (e.g. "smoke-runs.sh run_water_window"), after the same builds.
EXTRA_PACKAGES="xvfb xauth xdotool x11-apps python3-xlib"
source "$(dirname "$0")/common.sh"
install_missing_packages
game="${ORVANTA_GAME:-}"
fixtureTool="${ORVANTA_FIXTURE_TOOL:-}"
demoTool="${ORVANTA_DEMO_TOOL:-}"
levelView="${ORVANTA_LEVEL_VIEW:-}"
uiView="${ORVANTA_UI_VIEW:-}"
soundProbe="${ORVANTA_SOUND_PROBE:-}"
lobbyServer="${ORVANTA_LOBBY_SERVER:-}"
lobbyProbe="${ORVANTA_LOBBY_PROBE:-}"
if [ -z "$game" ]; then
  build_preset default
  game="$PWD/build/default/src/app/orvanta"
fi
if [ -z "$fixtureTool" ]; then
  build_preset default make_session_fixture
  fixtureTool="$PWD/build/default/tools/make_session_fixture"
fi
if [ -z "$demoTool" ]; then
  build_preset default make_demo_data
  demoTool="$PWD/build/default/tools/make_demo_data"
fi
if [ -z "$levelView" ]; then
  build_preset default level_view
  levelView="$PWD/build/default/tools/level_view/level_view"
fi
if [ -z "$uiView" ]; then
  build_preset default ui_view
  uiView="$PWD/build/default/tools/ui_view/ui_view"
fi
if [ -z "$soundProbe" ]; then
  build_preset default sound_probe
  soundProbe="$PWD/build/default/tools/sound_probe"
fi
if [ -z "$lobbyServer" ]; then
  build_preset default lobby_server
  lobbyServer="$PWD/build/default/tools/lobby_server"
fi
if [ -z "$lobbyProbe" ]; then
  build_preset default lobby_probe
  lobbyProbe="$PWD/build/default/tools/lobby_probe"
fi
sources="$PWD"

fixture="$(mktemp -d /tmp/orvanta_smoke_XXXXXX)"
trap 'rm -rf "$fixture"' EXIT

# The demo data set is written once (encoding its videos costs seconds a run); each run's data
# folder is a copy of it, with settings of its own. The multiplayer runs' copies take it too.
"$demoTool" "$fixture/demo-data" > /dev/null
export ORVANTA_DEMO_COPY="$fixture/demo-data"
demo_data() { "$demoTool" --copy-of "$fixture/demo-data" "$@"; }

# settings ROOT OUTPUT: a machine scope naming ROOT/data and the output folder ROOT/OUTPUT,
# which DataPath also names (as the README says), so what one run writes the next one finds.
write_settings() {
  local root="$1" output="$2"
  local gameRoot="Z:${root//\//\\\\}"
  local dataPath="${gameRoot}\\\\data/>"
  [ "$output" != data ] && dataPath="${dataPath};${gameRoot}\\\\${output}/>"
  cat <<REG
REGEDIT4

[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]
"DataPath"="${dataPath}"
"OutputDir"="${gameRoot}\\\\${output}"

[Software\\Carrowmede\\Kestrelbane\\BaseGame\\Graphics\\Textures]
"ManualAdjust"=dword:00000001
REG
}

# The start of a script that drives the game's window: it starts the game ($1 of the script),
# waits until the trace log ($2/out) has a line matching PATTERN and gives the window the focus.
# With "briefing" after PATTERN it then waits for the demo duel's briefing, which opens paused
# at the start, and closes it with Return.
write_window_drive_start() {
  local pattern="$1" briefing="${2:-}"
  cat <<DRIVE
ORVANTA_VIDEO=sdl "\$1" > "\$2/output.txt" 2>&1 &
game=\$!
for _ in \$(seq 600); do
  grep -qs "$pattern" "\$2"/out/*-Trace.txt && break
  sleep 0.1
done
xdotool search --sync --name '^Orvanta\$' windowfocus --sync > /dev/null
sleep 0.5
# shot: Print Screen, which writes the next SShot<n>.bmp and a trace line of the view.
shot() { xdotool key Print; sleep 0.3; }
DRIVE
  [ "$briefing" = briefing ] || return 0
  cat <<'DRIVE'
for _ in $(seq 600); do
  grep -qs "^Briefing shown: page 3 of 3" "$2"/out/*-Trace.txt && break
  sleep 0.1
done
xdotool key Return; sleep 0.5
DRIVE
}

# User settings that skip the demo data's intro and keep the texture offsets as set by hand, so
# that no run spends seconds before its game (the intro run plays and measures both).
write_no_intro() {
  cat <<'REG'
REGEDIT4

[Software\Carrowmede\Kestrelbane\BaseGame\Intro]
"ShowOnStart"=dword:00000000

[Software\Carrowmede\Kestrelbane\BaseGame\Graphics\Textures]
"ManualAdjust"=dword:00000001
REG
}

# The start of the demo duel for console scripts whose game must run on by itself: the duel's
# briefing, asked at the first tick (run here at once, the game held) and opened paused by the
# first frame, is closed by the console's Return, so that the ticks go on.
duelPastBriefing='PauseGame 1\nStartGame DemoDuel\nRunTicks 1\nPauseGame 0\nPressKey 13\n'

# A whole session through the console: a game on the fixture mission, 100 ticks, a save, its
# load and a second save, which must equal the first byte for byte.
run_session() {
  local root="$fixture/session"
  mkdir -p "$root/config" "$root/fixture-config" "$root/data" "$root/out"
  write_settings "$root" data > "$root/fixture-config/machine.reg"
  write_settings "$root" out > "$root/config/machine.reg"
  ORVANTA_CONFIG_DIR="$root/fixture-config" "$fixtureTool" Smoke > /dev/null
  cat > "$root/data/autoexec.con" <<'CON'
FixedSaveStamps 1
StartGame Smoke
PauseGame 1
RunTicks 100
SaveGame Save\first.sav smoke
LoadGame Save\first.sav
SaveGame Save\second.sav smoke
Quit
CON
  echo "== smoke run: session"
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" ORVANTA_VIDEO=headless timeout 60 "$game" \
    > "$root/output.txt" 2>&1 || status=$?
  local trace
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$trace" ] || ! grep -q "Started Levels.Smoke.mis: 1" "$trace" \
      || ! grep -q "Loaded Save.first.sav: 1" "$trace" || ! grep -q "Shutdown complete" "$trace" \
      || ! cmp "$root/out/Save/first.sav" "$root/out/Save/second.sav"; then
    echo "smoke run session failed (exit $status)"
    cat "$root/output.txt"
    [ -n "$trace" ] && cat "$trace"
    return 1
  fi
  echo "saves equal: $(stat -c %s "$root/out/Save/first.sav") bytes"

  # The next run finds the first run's save. The pause asked first outlasts the load, so no
  # pass runs between the load and the save.
  cat > "$root/data/autoexec.con" <<'CON'
FixedSaveStamps 1
PauseGame 1
LoadGame Save\first.sav
SaveGame Save\third.sav smoke
Quit
CON
  echo "== smoke run: the save in the next run"
  rm -f "$root"/out/*-Trace.txt
  status=0
  ORVANTA_CONFIG_DIR="$root/config" ORVANTA_VIDEO=headless timeout 60 "$game" \
    > "$root/output.txt" 2>&1 || status=$?
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$trace" ] || ! grep -q "Loaded Save.first.sav: 1" "$trace" \
      || ! cmp "$root/out/Save/first.sav" "$root/out/Save/third.sav"; then
    echo "smoke run next session failed (exit $status)"
    cat "$root/output.txt"
    [ -n "$trace" ] && cat "$trace"
    return 1
  fi
  echo "the next run loaded the save and saved it again alike"
}

# run_once NAME GFX WRAPPER...: a first run on empty user settings writes the graphics settings,
# makes the GFX device on them and reads the first frame's clear back from it.
run_once() {
  local name="$1" gfx="$2"
  shift 2
  local root="$fixture/$name"
  mkdir -p "$root/config" "$root/data" "$root/out"
  local gameRoot="Z:${root//\//\\\\}"
  cat > "$root/config/machine.reg" <<REG
REGEDIT4

[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]
"DataPath"="${gameRoot}\\\\data/>"
"OutputDir"="${gameRoot}\\\\out"

[Software\\Carrowmede\\Kestrelbane\\BaseGame\\Graphics\\Textures]
"ManualAdjust"=dword:00000001
REG
  printf 'QuitAfterFrames 30\n' > "$root/data/autoexec.con"
  echo "== smoke run: $name"
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" timeout 120 "$@" "$game" > "$root/output.txt" 2>&1 || status=$?
  local trace
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  local user="$root/config/user.reg"
  if [ "$status" -ne 0 ] || [ -z "$trace" ] || ! grep -q "Game mode 4" "$trace" \
      || ! grep -q "Shutdown complete" "$trace" \
      || ! grep -q '^"Renderer"="' "$user" || ! grep -q '^"RendererType"=dword:00000003' "$user" \
      || ! grep -q '^"FullScreen"=dword:00000000' "$user" \
      || ! grep -q "^Graphics device: $gfx, " "$trace" \
      || ! grep -q "^First frame cleared to 0x000000" "$trace"; then
    echo "smoke run $name failed (exit $status)"
    cat "$root/output.txt"
    [ -n "$trace" ] && cat "$trace"
    [ -f "$user" ] && cat "$user"
    return 1
  fi
  grep -E "Video back end|Graphics device|First frame" "$trace"
}

# A player profile through the command line on the demo data: "-player Anna" creates
# Players\Anna\UserInfo.dat with the new player's defaults and what Players\player_init.con
# sets, a volume set on the console is kept when the game ends, and the next run reads the
# profile back and keeps it; "LastPlayer" names her.
check_profile() {
  python3 - "$1" <<'PY'
import struct, sys, zlib
body = zlib.decompress(open(sys.argv[1], "rb").read())
at = 0
def u32():
    global at
    value, = struct.unpack_from("<I", body, at); at += 4; return value
def text(unit=1):
    global at
    n = u32(); value = body[at:at + n * unit]; at += n * unit; return value
def strings():
    n = u32(); u32(); return [text() for _ in range(n)]
assert u32() == 0x03004955
assert text(2).decode("utf-16-le") == "Anna"
text(); text(); strings(); text(); text(); strings()
enabled = strings(); strings()
options = body[at:at + 1740]
general, = struct.unpack_from("<i", options, 4)
environment, = struct.unpack_from("<i", options, 1448)
key, modifier = struct.unpack_from("<II", options, 176 + 8 * 70)
print("profile: general volume %d, environment %d, key %d, campaigns %s" % (general, environment, key, enabled))
sys.exit(0 if (general, environment, key, enabled) == (100, 180, 26, [b"DemoCampaign"]) else 1)
PY
}

run_profile() {
  local root="$fixture/profile"
  mkdir -p "$root/config" "$root/out"
  demo_data --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  # The output folder is searched too, as the README asks, so the next run finds the profile.
  python3 - "$root/config/machine.reg" "$root/out" <<'PY'
import sys
path, out = sys.argv[1], "Z:" + sys.argv[2].replace("/", "\\\\")
lines = open(path).read().split("\n")
lines = [l[:-1] + ";" + out + "/>\"" if l.startswith('"DataPath"=') else l for l in lines]
open(path, "w").write("\n".join(lines))
PY
  write_no_intro > "$root/config/user.reg"
  # The profile is chosen after the start-up scripts: the volume is set a few ticks into the game.
  printf '%b+20:SetOption GeneralVolume 100\n+40:Quit\n' "$duelPastBriefing" > "$root/data/autoexec.con"
  echo "== smoke run: player profile"
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" ORVANTA_VIDEO=headless timeout 120 "$game" -player Anna \
    > "$root/output.txt" 2>&1 || status=$?
  local trace profile="$root/out/Players/Anna/UserInfo.dat"
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$trace" ] || [ ! -f "$profile" ] \
      || ! grep -q 'Player profile Players.Anna.UserInfo.dat created: 1' "$trace" \
      || ! grep -q 'Player profile Players.Anna.UserInfo.dat saved: 1' "$trace" \
      || ! grep -q '^"LastPlayer"="Anna"' "$root/config/user.reg" || ! check_profile "$profile"; then
    echo "smoke run player profile failed (exit $status)"
    cat "$root/output.txt"
    [ -n "$trace" ] && cat "$trace"
    return 1
  fi
  printf '%b+20:Quit\n' "$duelPastBriefing" > "$root/data/autoexec.con"
  rm -f "$root"/out/*-Trace.txt
  status=0
  ORVANTA_CONFIG_DIR="$root/config" ORVANTA_VIDEO=headless timeout 120 "$game" -player Anna \
    > "$root/output.txt" 2>&1 || status=$?
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$trace" ] \
      || ! grep -q 'Player profile Players.Anna.UserInfo.dat read: 0' "$trace" \
      || grep -q 'Player profile Players.Anna.UserInfo.dat created' "$trace" \
      || ! grep -q 'Player profile Players.Anna.UserInfo.dat saved: 1' "$trace" \
      || ! check_profile "$profile"; then
    echo "smoke run player profile in the next run failed (exit $status)"
    cat "$root/output.txt"
    [ -n "$trace" ] && cat "$trace"
    return 1
  fi
  echo "the next run read the profile and kept its volume"
}

# The demo mission, paused from the start so that RunTicks are exact: both sides start, an
# object is created for the second player, 2000 ticks run, the summary is printed and must
# show units of both players moved, shots fired and hit points lost; a save, its load and a
# save straight after it, which must equal the first; 100 more ticks and a last save.
# demo_session NAME VIDEO [WRAPPER...]
demo_session() {
  local name="$1" video="$2"
  shift 2
  local root="$fixture/$name"
  mkdir -p "$root/config" "$root/out"
  demo_data --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  # The demo data's intro would take its seconds before the game in every run.
  write_no_intro > "$root/config/user.reg"
  cat > "$root/data/autoexec.con" <<'CON'
FixedSaveStamps 1
PauseGame 1
StartGame DemoDuel
EnableDebugCommands
CreateObjectFor 30, 30, 1 TANK
RunTicks 2000
GameSummary
SaveGame Save\first.sav demo
LoadGame Save\first.sav
SaveGame Save\again.sav demo
RunTicks 100
SaveGame Save\last.sav demo
Quit
CON
  echo "== smoke run: demo mission ($name)"
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" timeout 300 "$@" env ORVANTA_VIDEO="$video" "$game" \
    > "$root/output.txt" 2>&1 || status=$?
  local trace
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$trace" ] || ! grep -q "Started Levels.DemoDuel.mis: 1" "$trace" \
      || ! grep -q 'CreateObjectFor("30, 30, 1 TANK") -> 1' "$trace" \
      || ! grep -q "objects TANK player 0:" "$trace" || ! grep -q "objects TANK player 1: 1," "$trace" \
      || ! grep -q "objects ENEMYTANK player 1:" "$trace" \
      || ! grep -q "Loaded Save.first.sav: 1" "$trace" || ! grep -q "Saved Save.last.sav: 1" "$trace" \
      || ! grep -Eq "^moved player 0: [1-9]" "$trace" || ! grep -Eq "^moved player 1: [1-9]" "$trace" \
      || ! grep -Eq "^tick [0-9]+: hit points lost [1-9][0-9]*, .*shots fired [1-9]" "$trace" \
      || ! cmp "$root/out/Save/first.sav" "$root/out/Save/again.sav"; then
    echo "smoke run demo mission ($name) failed (exit $status)"
    cat "$root/output.txt"
    [ -n "$trace" ] && cat "$trace"
    return 1
  fi
  grep -E "^(objects|moved|tick) " "$trace"
  echo "the loaded game saved again equals its file"
}

# The game without a mission in its real window under Xvfb, driven by xdotool: the front end
# opens on the player menu; a click in its name field, "Smoke" typed and Return create and select
# that profile and show the main menu; its Exit button asks, and Return presses Yes, which rolls
# the end credits over their video; a key ends them and with them the program, by itself with
# status 0. At 1024 x 768 one mouse count is 1.6 pixels: from the top left corner the field's
# middle is at (248, 455), the Exit button's at (645, 690).
run_front_end_window() {
  local root="$fixture/front-end"
  mkdir -p "$root/config" "$root/out"
  demo_data --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  write_no_intro > "$root/config/user.reg"
  printf 'QuitAfterFrames 6000\n' > "$root/data/autoexec.con"
  echo "== smoke run: player menu and main menu in the game's window"
  write_window_drive_start "^Front-end screen 0000" > "$root/drive.sh"
  cat >> "$root/drive.sh" <<'DRIVE'
wait_trace() {
  for _ in $(seq 100); do
    grep -qs "$1" "$2"/out/*-Trace.txt && return 0
    sleep 0.1
  done
  return 1
}
xdotool mousemove_relative -- -2000 -2000; sleep 0.5
xdotool mousemove_relative -- 155 284; sleep 0.3
xdotool click 1; sleep 0.3
xdotool type --delay 50 Smoke; sleep 0.3
xdotool key Return
wait_trace "^Front-end screen 0001" "$2"
sleep 0.5
xdotool mousemove_relative -- 248 147; sleep 0.3
xdotool click 1; sleep 0.8
xdotool key Return
wait_trace "^Front-end screen 0013" "$2"
sleep 1.5
xdotool key space
for _ in $(seq 100); do
  kill -0 "$game" 2> /dev/null || break
  sleep 0.1
done
if kill -0 "$game" 2> /dev/null; then
  echo "still running after Yes and a key in the credits" > "$2/killed.txt"
  kill -s TERM "$game"
fi
wait "$game"
DRIVE
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$root/drive.sh" "$game" "$root" || status=$?
  local trace
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$trace" ] || [ -f "$root/killed.txt" ] || [ ! -f "$root/out/Players/Smoke/UserInfo.dat" ] \
      || ! grep -q "^Front-end screen 0001" "$trace" || ! grep -q "^Front-end screen 0013" "$trace" \
      || ! grep -q "Shutdown complete" "$trace"; then
    echo "smoke run player menu and main menu failed (exit $status)"
    [ -f "$root/killed.txt" ] && cat "$root/killed.txt"
    cat "$root/output.txt"
    [ -n "$trace" ] && cat "$trace"
    return 1
  fi
  grep "^Front-end screen\|Players.Smoke" "$trace"
}

# A running demo game, its logic thread stepping, ended by each termination signal, and in a
# window by the close a window manager sends (CLOSE: the WM_DELETE_WINDOW message, as there is
# no window manager under Xvfb; Debian's python3-xlib sends it, so the system's python3 runs it):
# the game must end through its normal shutdown (exit status 0, "Shutdown complete" in the
# trace log) within 2 s of being asked.
# signals_in_game NAME VIDEO "SIGNAL...|CLOSE" [WRAPPER...]
signals_in_game() {
  local name="$1" video="$2" stops="$3"
  shift 3
  local root="$fixture/$name"
  mkdir -p "$root/config" "$root/out"
  demo_data --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  write_no_intro > "$root/config/user.reg"
  printf 'StartGame DemoDuel\n' > "$root/data/autoexec.con"
  cat > "$root/signal.sh" <<'SIGNAL'
"$1" > "$2/output.txt" 2>&1 &
game=$!
for _ in $(seq 600); do
  grep -qs "Started Levels.DemoDuel.mis: 1" "$2"/out/*-Trace.txt && break
  sleep 0.1
done
sleep 0.5
asked=$(date +%s%N)
if [ "$3" = CLOSE ]; then
  # The device may make its window anew while the mission starts: a close that went to a window
  # gone since is sent again to the one that stands, until the game ends (timed from the last).
  for _ in 1 2 3 4 5; do
    asked=$(date +%s%N)
    /usr/bin/python3 "$4" "$(xdotool search --name '^Orvanta$' | tail -n 1)" || true
    for _ in $(seq 30); do
      kill -0 "$game" 2> /dev/null || break 2
      sleep 0.1
    done
  done
else
  kill -s "$3" "$game"
fi
wait "$game"
status=$?
echo $(( ($(date +%s%N) - asked) / 1000000 )) > "$2/stop-ms.txt"
exit "$status"
SIGNAL
  local signal what told
  for signal in $stops; do
    what="SIG$signal" told="Signal [0-9]*: shutting down"
    [ "$signal" = CLOSE ] && what="the window manager's close" told="Window closed: shutting down"
    echo "== smoke run: $what in a running game ($name)"
    rm -f "$root"/out/*-Trace.txt "$root/stop-ms.txt"
    local status=0
    ORVANTA_CONFIG_DIR="$root/config" ORVANTA_VIDEO="$video" timeout 120 "$@" bash "$root/signal.sh" \
      "$game" "$root" "$signal" "$PWD/scripts/send-window-close.py" || status=$?
    local trace stopMs
    trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
    stopMs="$(cat "$root/stop-ms.txt" 2>/dev/null || echo 99999)"
    if [ "$status" -ne 0 ] || [ -z "$trace" ] || ! grep -q "Video back end: $video" "$trace" \
        || [ "$stopMs" -gt 2000 ] \
        || ! grep -q "Started Levels.DemoDuel.mis: 1" "$trace" \
        || ! grep -q "$told" "$trace" || ! grep -q "Shutdown complete" "$trace"; then
      echo "smoke run $what in a running game ($name) failed (exit $status, ended ${stopMs} ms after)"
      cat "$root/output.txt"
      [ -n "$trace" ] && cat "$trace"
      return 1
    fi
    echo "$(grep "shutting down" "$trace"), ended ${stopMs} ms after"
  done
}

# The display lost under the game, in the front end and in the demo duel: its window destroyed
# by another program (xdotool windowclose). The game must end through its normal shutdown
# within the guard time, with a message and a non-zero status.
display_lost() {
  local name="$1" lines="$2" ready="$3"
  local root="$fixture/$name"
  mkdir -p "$root/config" "$root/out"
  demo_data --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  write_no_intro > "$root/config/user.reg"
  printf '%b' "$lines" > "$root/data/autoexec.con"
  echo "== smoke run: the display lost ($name)"
  cat > "$root/lose.sh" <<'LOSE'
game="$1" root="$2" ready="$3"
exec 3> "$root/display.txt"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp > "$root/xvfb.txt" 2>&1 &
server=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$root/display.txt" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$root/display.txt")"
ORVANTA_VIDEO=sdl "$game" > "$root/output.txt" 2>&1 &
pid=$!
for _ in $(seq 600); do
  grep -qs "$ready" "$root"/out/*-Trace.txt && break
  sleep 0.1
done
xdotool windowclose "$(xdotool search --sync --name '^Orvanta$' | tail -n 1)"
# The guard: a game hung in its exit is ended here, and the run fails on its status.
for _ in $(seq 300); do
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2> /dev/null; then
  echo "still running"
  # Where it hangs, for the failure's report, where a debugger is at hand.
  command -v gdb > /dev/null && gdb -q -batch -p "$pid" -ex "thread apply all bt 12" > "$root/hang-stacks.txt" 2>&1
  kill -s KILL "$pid"
fi
wait "$pid"
status=$?
kill -s TERM "$server" 2> /dev/null
wait "$server" 2> /dev/null
exit "$status"
LOSE
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" timeout 120 bash "$root/lose.sh" "$game" "$root" "$ready" \
    > "$root/lose.txt" 2>&1 || status=$?
  local trace
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ "$status" -eq 0 ] || [ "$status" -ge 128 ] || [ -z "$trace" ] || ! grep -q "$ready" "$trace" \
      || ! grep -q "^Display lost (.*): shutting down" "$trace" || ! grep -q "Shutdown complete" "$trace" \
      || ! grep -q "display was lost" "$root/output.txt"; then
    echo "smoke run display lost ($name) failed (exit $status)"
    cat "$root/lose.txt" "$root/output.txt"
    [ -f "$root/hang-stacks.txt" ] && grep -A14 "^Thread 1 " "$root/hang-stacks.txt"
    [ -n "$trace" ] && cat "$trace"
    return 1
  fi
  echo "$(grep "^Display lost" "$trace"), exit status $status"
}

run_display_lost() {
  display_lost lost-window-front-end '' 'First frame cleared'
  display_lost lost-window-in-game "$duelPastBriefing" 'Started Levels.DemoDuel.mis: 1'
}

# The demo duel in the game's real window under Xvfb: ROOT gets the demo data, the intro-less
# settings and a console script of LINES (then the duel's start), and ROOT/drive.sh the start of
# a window drive that waits for the duel, takes a screenshot and pushes the pointer against the
# left edge; the caller appends its steps.
# The window runs start with the mini-map and the object panel hidden, as the drives' pixels
# and their slides in by the bar's buttons and keys expect; the goldens show them from the start.
panelsHiddenAtStart='ShowMiniMapAtStart 0\nShowObjectPanelAtStart 0\n'

start_duel_window() {
  local root="$1" lines="$2" title="$3"
  mkdir -p "$root/config" "$root/out"
  demo_data --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  write_no_intro > "$root/config/user.reg"
  printf '%b%bStartGame DemoDuel\nQuitAfterFrames 20000\n' "$panelsHiddenAtStart" "$lines" > "$root/data/autoexec.con"
  echo "== smoke run: $title"
  write_window_drive_start "Started Levels.DemoDuel.mis: 1" briefing > "$root/drive.sh"
  cat >> "$root/drive.sh" <<'DRIVE'
# The mission's opening flies the camera from North's base to the bridge once the briefing
# closes (40 ticks, 2 s): the drive starts when the trace log says the flight ended.
for _ in $(seq 600); do
  grep -qs "^Camera flight ended" "$2"/out/*-Trace.txt && break
  sleep 0.1
done
sleep 0.3
shot
# The window holds the mouse in relative mode: far left reaches the edge, which scrolls the view.
xdotool mousemove_relative -- -2000 0; sleep 1.5
DRIVE
}

# Runs ROOT/drive.sh under Xvfb; duelStatus is its exit status and duelTrace the trace log.
run_duel_window() {
  local root="$1"
  duelStatus=0
  ORVANTA_CONFIG_DIR="$root/config" timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$root/drive.sh" "$game" "$root" || duelStatus=$?
  duelTrace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
}

# Says why the run TITLE failed, with the game's output and trace log; returns 1.
fail_duel_window() {
  local root="$1" title="$2" verdict="$3"
  echo "smoke run $title failed (exit $duelStatus): $verdict"
  cat "$root/output.txt"
  [ -n "$duelTrace" ] && cat "$duelTrace"
  return 1
}

# True when the window run at ROOT ended cleanly with a trace log and FAULTS is empty; otherwise
# says why the run TITLE failed (fail_duel_window) and is false.
passed_duel_window() {
  local root="$1" title="$2" faults="$3"
  [ "$duelStatus" -eq 0 ] && [ -n "$duelTrace" ] && [ -z "$faults" ] && return 0
  fail_duel_window "$root" "$title" "$faults"
}

# Each of the PATTERNS no line of the window run's trace log starts with, as " [PATTERN]"; all
# of them when the run wrote no trace log.
missing_trace_lines() {
  local pattern
  for pattern in "$@"; do
    [ -n "$duelTrace" ] && grep -q "^$pattern" "$duelTrace" || printf ' [%s]' "$pattern"
  done
}

# " [every text translated]" when the window run's trace log shows an untranslated text key.
untranslated_texts() {
  [ -n "$duelTrace" ] && grep -q "^translate" "$duelTrace" && printf ' [every text translated]'
  return 0
}

# The chat entry in the game's window, typed by xdotool: Return over the view opens the line,
# "TickRate 25" and Return run it as a console command; Return and Up bring it back from the
# console's history and Return runs it again; Return and Escape close an empty line. The trace
# must show the command run twice, and no untranslated text among the lines shown.
run_chat_window() {
  local root="$fixture/chat-window"
  start_duel_window "$root" "" "the chat entry as the console line in the game's window"
  cat >> "$root/drive.sh" <<'DRIVE'
xdotool mousemove_relative -- 320 0; sleep 0.3
xdotool key Return; sleep 0.3
xdotool type --delay 30 'TickRate 25'; sleep 0.2
xdotool key Return; sleep 0.5
xdotool key Return; sleep 0.3
xdotool key Up; sleep 0.2
xdotool key Return; sleep 0.5
xdotool key Return; sleep 0.3
xdotool key Escape; sleep 0.3
for _ in $(seq 50); do
  [ "$(grep -c 'TickRate(25) -> 1' "$2"/out/*-Trace.txt)" -ge 2 ] && break
  sleep 0.1
done
kill -s TERM "$game"
wait "$game"
DRIVE
  run_duel_window "$root"
  local verdict=""
  if [ -n "$duelTrace" ]; then
    [ "$(grep -c 'TickRate(25) -> 1' "$duelTrace")" -eq 2 ] || verdict="the typed and the recalled command did not both run"
    grep -q "^translate" "$duelTrace" && verdict="$verdict; an untranslated text was shown"
  fi
  passed_duel_window "$root" "chat window" "$verdict" || return 1
  grep "TickRate" "$duelTrace"
}

# Net voice between two copies of the game in their real windows under Xvfb, sound through SDL's
# disk driver: Ann hosts the demo skirmish and Bob joins. Ann's microphone reads a phrase that
# espeak-ng spoke (at 8 kHz, over and over, from the voice connect on); Bob's reads silence. Both
# switch net voice on, turn the music down and the battle's sounds off a few ticks into the game
# (the player's profile, read after the start-up script, holds the options: the skirmish's shells
# and the units' answers to them would lie over the phrase the run measures); then Ann opens the chat in her window,
# types and sends a line to everybody, which makes everybody hear her voice. A whole repetition
# of the phrase must be in Bob's output, 100 ms by 100 ms as loud as it was said and correlated
# with libgsm's own coding of it (scripts/voice-heard.py), with the demo music's 261.6 Hz pad
# going on in the pauses beside it, and nowhere in Ann's own output.
# SDL's disk driver sleeps whole milliseconds per period: Bob's output sleeps 12 ms for 11.6 ms
# of sound, 3% slower than the voice layer's clock, a lead that grows while Ann talks and is
# trimmed in her pauses; the default 11 ms runs 5% fast, which empties the playback's 60 ms lead
# within one phrase, as no sound card does.
run_voice_window() {
  local root="$fixture/voice-window"
  local peer
  for peer in ann bob; do
    mkdir -p "$root/$peer/config" "$root/$peer/out"
    demo_data --settings "$root/$peer/config" --output-dir "$root/$peer/out" "$root/$peer/data" > /dev/null
    write_no_intro > "$root/$peer/config/user.reg"
  done
  echo "== smoke run: net voice between two copies of the game in their windows"
  espeak-ng -v en -w "$root/phrase.wav" 'Enemy tanks approaching from the north, hold the bridge'
  # The run's limit: the drive gives up in time to end both copies within it, and the
  # microphone's input lasts the whole run, however late a loaded machine lets Ann talk.
  local limit=150
  python3 "$sources/scripts/voice-heard.py" capture "$root/phrase.wav" "$root/said.raw" "$limit"
  : > "$root/silence.raw"
  local port=$((24000 + ($$ * 11 + 7) % 20000))
  local options='+10:SetOption UseNetVoice 1\n+10:SetOption TrackVolume 64\n+10:SetOption UnitsVolume 0\n+10:SetOption FXVolume 0\n+10:SetOption BuildingsVolume 0\n+10:SetOption EnviromentVolume 0\n'
  printf "${options}NetStartWhenReady 2\nNetHost Voice:%s DemoSkirmish 4,5\nNetReady 1\n" "$port" \
    > "$root/ann/data/autoexec.con"
  printf "${options}NetJoin 127.0.0.1:%s\nNetReady 1\n" "$port" > "$root/bob/data/autoexec.con"
  cat > "$root/drive.sh" <<'DRIVE'
game="$1" root="$2" sources="$3" limit="$4"
# Waits end by the clock, not by a count of tries, whose length a loaded machine stretches:
# the copies are ended before the run's limit, and also when the run is ended from outside.
deadline=$((SECONDS + limit - 30))
ann="" bob=""
end_copies() { [ -z "$ann$bob" ] || kill -s TERM $ann $bob 2> /dev/null; }
trap end_copies EXIT
trap 'end_copies; exit 143' TERM HUP INT
export ORVANTA_VIDEO=sdl ORVANTA_AUDIO=sdl SDL_AUDIODRIVER=disk ORVANTA_NET_BIND=127.0.0.1
ORVANTA_CONFIG_DIR="$root/ann/config" SDL_DISKAUDIOFILEIN="$root/said.raw" \
  SDL_DISKAUDIOFILE="$root/ann/heard.raw" "$game" -player Ann > "$root/ann/output.txt" 2>&1 &
ann=$!
ORVANTA_CONFIG_DIR="$root/bob/config" SDL_DISKAUDIOFILEIN="$root/silence.raw" SDL_DISKAUDIODELAY=12 \
  SDL_DISKAUDIOFILE="$root/bob/heard.raw" "$game" -player Bob > "$root/bob/output.txt" 2>&1 &
bob=$!
# Listeners can be chosen once both copies use net voice and their voice has connected.
for line in 'SetOption("UseNetVoice 1") -> 1' 'Net voice connected'; do
  until grep -qs "$line" "$root"/ann/out/*-Trace.txt && grep -qs "$line" "$root"/bob/out/*-Trace.txt; do
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.1
  done
done
window="$(xdotool search --sync --all --pid "$ann" --name '^Orvanta$' | head -n 1)"
xdotool windowfocus --sync "$window"
# Keys the window gets before the game has taken the keyboard are lost: the chat goes again
# until Ann's trace says it was sent.
until grep -qs '^Chat line sent' "$root"/ann/out/*-Trace.txt; do
  [ "$SECONDS" -lt "$deadline" ] || break
  sleep 0.5
  xdotool key Return; sleep 0.3
  xdotool type --delay 30 'Can you hear me'; sleep 0.2
  xdotool key Return
  sleep 1
done
# Until Bob's sound holds a whole phrase (it repeats every 4 s), which a loaded machine delays.
while [ "$SECONDS" -lt "$deadline" ]; do
  sleep 2
  python3 "$sources/scripts/voice-heard.py" compare "$root/phrase.wav" "$root/bob/heard.raw" 261.63 \
    > /dev/null 2>&1 && break
done
kill -s TERM "$ann" "$bob"
status=0
wait "$ann" || status=$?
wait "$bob" || status=$?
ann="" bob=""
exit "$status"
DRIVE
  local status=0
  timeout "$limit" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$root/drive.sh" "$game" "$root" "$sources" "$limit" \
    || status=$?
  local verdict=""
  for peer in ann bob; do
    grep -qs "Network game started: 1, game mode 2" "$root"/$peer/out/*-Trace.txt \
      || verdict="$verdict; $peer never started the network game"
  done
  if [ "$status" -eq 0 ] && [ -z "$verdict" ]; then
    python3 "$sources/scripts/voice-heard.py" compare "$root/phrase.wav" "$root/bob/heard.raw" 261.63 \
      || verdict="$verdict; Bob did not hear Ann's voice beside the game's music"
    python3 "$sources/scripts/voice-heard.py" absent "$root/phrase.wav" "$root/ann/heard.raw" \
      || verdict="$verdict; Ann heard herself"
  fi
  if [ "$status" -ne 0 ] || [ -n "$verdict" ]; then
    echo "smoke run net voice failed (exit $status)$verdict"
    for peer in ann bob; do
      cat "$root/$peer/output.txt"
      cat "$root"/$peer/out/*-Trace.txt 2>/dev/null
    done
    return 1
  fi
}

# The demo duel's data for ROOT, edge scrolling off and the view put by SetCamera at CAMERA once
# the game, held, has run its first TICKS ticks (1 when not given) at once. The mission's
# opening places the camera over North's base at the first tick and flies it to the bridge: the
# camera set after that tick stops the flight where the drive wants the view. The input lock the
# opening set at that tick goes with the interface's construction after the start-up script.
prepare_duel_at() {
  local root="$1" camera="$2" ticks="${3:-1}"
  mkdir -p "$root/config" "$root/out"
  demo_data --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  write_no_intro > "$root/config/user.reg"
  printf '%bPauseGame 1\nStartGame DemoDuel\nRunTicks %s\nMouseScroll 0\nSetCamera %s\nPauseGame 0\nQuitAfterFrames 40000\n' \
    "$panelsHiddenAtStart" "$ticks" "$camera" > "$root/data/autoexec.con"
}

# The demo duel's data for ROOT with the view over North's tanks at the river, after TICKS.
prepare_river_duel() { prepare_duel_at "$1" 44.5,45.5,40,0,40 "${2:-1}"; }

# The buildings page in the game's real window: the view over North's production point, the
# armed page's tank at pixel (848, 584) bought first, then the
# main panel's buildings tab clicked at pixel (907, 528), the artillery post's item at (914, 584)
# begins its placement, and a click on the sand at (512, 300) buys it there. The game holds input
# while its opening camera flight runs, so each click is repeated until the trace answers it. At
# the world's tick 400 (20 seconds after the briefing closes) the game writes its summary and quits: the
# trace must show the tank bought, the placement, the order with its site and the money spent
# on both.
run_buildings_window() {
  local root="$fixture/buildings-window"
  mkdir -p "$root/config" "$root/out"
  demo_data --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  write_no_intro > "$root/config/user.reg"
  # The camera set once the held duel has run its first tick stops the opening's flight there.
  printf 'PauseGame 1\nStartGame DemoDuel\nRunTicks 1\nMouseScroll 0\nSetCamera 32.5,40.5,40,0,40\nPauseGame 0\nQuitAtTick 400\nQuitAfterFrames 40000\n' \
    > "$root/data/autoexec.con"
  echo "== smoke run: an artillery post bought on the buildings page in the game's window"
  write_window_drive_start "Started Levels.DemoDuel.mis: 1" briefing > "$root/drive.sh"
  cat >> "$root/drive.sh" <<'DRIVE'
# answered PATTERN: true once the trace log has a line matching it, within a second.
answered() {
  for _ in $(seq 10); do
    grep -qs "$1" "$2"/out/*-Trace.txt && return 0
    sleep 0.1
  done
  return 1
}
# The window holds the mouse in relative mode, 1.6 pixels a step: the corner first, then the
# armed page's tank at (848, 584), clicked until the trace says it was bought.
for _ in $(seq 30); do
  xdotool mousemove_relative -- -3000 -3000; sleep 0.1
  xdotool mousemove_relative -- 530 365; sleep 0.2
  xdotool click 1
  answered "^Buy TANK" "$2" && break
done
# The corner again, then the buildings tab and the post's item, until the placement starts.
for _ in $(seq 30); do
  xdotool mousemove_relative -- -3000 -3000; sleep 0.1
  xdotool mousemove_relative -- 567 330; sleep 0.2
  xdotool click 1; sleep 0.3
  xdotool mousemove_relative -- 4 35; sleep 0.2
  xdotool click 1
  answered "^Place ARTYPOST" "$2" && break
done
# The footprint follows the pointer to the sand; a click buys the post there.
xdotool mousemove_relative -- -251 -178; sleep 0.5
shot
for _ in $(seq 10); do
  xdotool click 1
  answered "^Order 291 from" "$2" && break
done
# The summary and the quit follow at the game's pace, which a busy machine slows.
for _ in $(seq 950); do
  kill -0 "$game" 2> /dev/null || break
  sleep 0.1
done
kill -s TERM "$game" 2> /dev/null
wait "$game"
DRIVE
  run_duel_window "$root"
  local missing
  missing="$(missing_trace_lines "Buy TANK" "Place ARTYPOST" "Order 291 from [0-9]*, [0-9]*" \
    "bought player 0: units for [1-9][0-9]*, buildings for [1-9]")"
  [ -s "$root/out/SShot000.bmp" ] || missing="$missing [the screenshot]"
  missing="$missing$(untranslated_texts)"
  passed_duel_window "$root" "buildings window" "${missing:+missing$missing}" || return 1
  grep "^Buy\|^Place\|^Order\|^bought" "$duelTrace" | sort | uniq -c
}

# The group bar and the command popup in the game's real window: North's first tank clicked,
# Ctrl+1 makes group 1 and the group bar's first slot shows "1" with one member; Shift and a
# right click on the tank open its commands at the cursor, which Esc closes again.
run_group_popup_window() {
  local root="$fixture/group-popup-window"
  prepare_river_duel "$root"
  echo "== smoke run: the group bar and the command popup in the game's window"
  write_window_drive_start "Started Levels.DemoDuel.mis: 1" briefing > "$root/drive.sh"
  cat >> "$root/drive.sh" <<'DRIVE'
# The briefing holds the game paused until the start's Return closes it; the tank drives on
# from then and stands at the pixel below three seconds later (half a second after the close
# the click found the ground it has not reached yet). Then the game is paused: the shells
# striking by the bridge shake the view, which would move the tank from under the pointer.
sleep 3
xdotool key Pause; sleep 0.2
# North's first tank at the river, at pixel (350, 340).
xdotool mousemove_relative -- -3000 -3000; sleep 0.1
xdotool mousemove_relative -- 219 212; sleep 0.1
xdotool click 1; sleep 0.3
xdotool key alt+p; sleep 1.5
xdotool key ctrl+1; sleep 0.5
shot
xdotool keydown shift; sleep 0.1
xdotool click 3; sleep 0.3
xdotool keyup shift; sleep 0.5
shot
xdotool key Escape; sleep 0.5
kill -s TERM "$game"
wait "$game"
DRIVE
  run_duel_window "$root"
  local missing
  missing="$(missing_trace_lines "Selected 1 objects" "Group 1 made of 1 objects" 'Group bar: slot 1 shows "1" with 1 members' \
    "Command popup: open with [1-9][0-9]* buttons at [0-9]*, [0-9]*")"
  [ -s "$root/out/SShot001.bmp" ] || missing="$missing [the screenshots]"
  missing="$missing$(untranslated_texts)"
  passed_duel_window "$root" "group bar and popup window" "${missing:+missing$missing}" || return 1
  grep "^Selected \|^Group \|^Command popup" "$duelTrace" | sort | uniq -c
}

# The interface's command keys in the game's real window: Pause pauses and a second press
# resumes, keypad + six times reaches the fastest rate, Ctrl+1 makes group 1 of North's first
# tank, comma selects the units in view, 1 recalls the group and, after the view was
# scrolled away, a second 1 flies back to it; the speed messages come from the language table; C
# follows the selected tank and a second C lets it go.
run_commands_window() {
  local root="$fixture/commands-window"
  prepare_river_duel "$root"
  echo "== smoke run: the interface's command keys in the game's window"
  write_window_drive_start "Started Levels.DemoDuel.mis: 1" briefing > "$root/drive.sh"
  cat >> "$root/drive.sh" <<'DRIVE'
sleep 3
# North's first tank at the river, at pixel (350, 340).
xdotool mousemove_relative -- -3000 -3000; sleep 0.1
xdotool mousemove_relative -- 219 212; sleep 0.1
xdotool click 1; sleep 0.3
xdotool key Pause; sleep 0.5
xdotool key Pause; sleep 0.5
for _ in 1 2 3 4 5 6; do xdotool key KP_Add; sleep 0.2; done
xdotool key ctrl+1; sleep 0.3
# Comma selects the units in view, so the next 1 recalls the group before a second flies to it.
xdotool key comma; sleep 0.3
xdotool key 1; sleep 0.5
xdotool keydown Left; sleep 1.5; xdotool keyup Left; sleep 0.3
xdotool key 1; sleep 1
xdotool key c; sleep 0.5
xdotool key c; sleep 0.5
kill -s TERM "$game"
wait "$game"
DRIVE
  run_duel_window "$root"
  local missing
  missing="$(missing_trace_lines "Game paused" "Game resumed" "Tick rate 50" "Group 1 made of 1 objects" \
    "Group 1 recalled: 1 objects" "View glides to cell [0-9]*, [0-9]*, [1-9][0-9]* cells away" \
    "View follows the object at cell" "View follows nothing" "The game runs faster")"
  passed_duel_window "$root" "command keys window" "${missing:+missing$missing}" || return 1
  grep "^Game \|^Tick rate\|^Group \|^View " "$duelTrace" | uniq -c
}

# The river in the game's real window under Xvfb: the view over the river north of the bridge,
# where no unit goes and no weather falls before tick 400, is read back from the X server (xwd)
# twice, half a second (10 ticks at the tick rate) apart. Between the console's lines, which
# scroll away one by one, and the interface bar, the two must differ, and nearly all of what
# changed must lie on the water, which the simulation keeps moving.
run_water_window() {
  local root="$fixture/water-window"
  prepare_duel_at "$root" 48,20,25,0,40
  echo "== smoke run: the river moving in the game's window"
  write_window_drive_start "Started Levels.DemoDuel.mis: 1" briefing > "$root/drive.sh"
  cat >> "$root/drive.sh" <<'DRIVE'
sleep 3
window="$(xdotool search --name '^Orvanta$' | tail -n 1)"
xwd -silent -id "$window" > "$2/first.xwd"
sleep 0.5
xwd -silent -id "$window" > "$2/second.xwd"
kill -s TERM "$game"
wait "$game"
DRIVE
  run_duel_window "$root"
  local changed=0 onWater=0 water=0
  # Rows of the 1024 x 768 window: the console's lines end above 240, the bar starts at 720.
  read -r changed onWater water < <(python3 "$sources/scripts/window-changes.py" "$root/first.xwd" \
    "$root/second.xwd" 240 720 || echo 0 0 0)
  if [ "$duelStatus" -ne 0 ] || [ -z "$duelTrace" ] || [ "$water" -lt 20000 ] || [ "$changed" -lt 1000 ] \
      || [ $((onWater * 100)) -lt $((changed * 95)) ]; then
    fail_duel_window "$root" "river window" "$changed pixels changed, $onWater of them on the $water of water"
    return 1
  fi
  echo "$changed pixels changed in half a second, $onWater of them on the $water pixels of water"
}

# The series' end in the game's real window under Xvfb: the duel by the bridge at tick 1,394 with
# the engine statistics over it, where the rain and the snow fall, the river runs, the units walk
# and drive and the smoke of the damaged units rises, between two volleys (the fireballs of the
# shells that struck at 1,377 are out by 1,393, the next strike at 1,407). The game runs the first
# 1,375 ticks at once and then goes on in time; its hash log tells the drive the tick, and the
# window is read back from the X server (xwd) at tick 1,394 and again 10 ticks later. Below the
# console's lines and above the interface bar, with the statistics' figures (which the frame
# measures anew) left out, window-changes.py tells each changed pixel as water, weather, unit,
# smoke or other: the two must differ, water, weather and units must each have moved, and no
# more than 5% of what changed may be anything else.
run_series_end_window() {
  local root="$fixture/series-end-window"
  prepare_duel_at "$root" 49,50,45,96,45 1375
  { printf 'ShowEngineStatistics 1\nDebugText 1\nHashLog ticks.txt\n'; cat "$root/data/autoexec.con"; } > "$root/autoexec.con"
  mv "$root/autoexec.con" "$root/data/autoexec.con"
  echo "== smoke run: the series' end moving in the game's window"
  write_window_drive_start "^PauseGame(0) -> 1" briefing > "$root/drive.sh"
  cat >> "$root/drive.sh" <<'DRIVE'
# The pointer rests on the interface bar, where no cursor follows what moves in the view.
xdotool mousemove_relative -- 0 3000; sleep 0.1
# The last tick the game logged; the window dumped at the first look at or past TICK, into FILE
# with the ticks logged before and after it in FILE.tick.
tick() { tail -n 1 "$ticks" 2>/dev/null | cut -d ' ' -f 1; }
dump_at() {
  for _ in $(seq 1000); do
    if [ "$(tick)" -ge "$1" ] 2>/dev/null; then
      echo "$(tick)" > "$2.tick"
      xwd -silent -id "$window" > "$2"
      echo "$(tick)" >> "$2.tick"
      return 0
    fi
    sleep 0.01
  done
  return 1
}
ticks="$2/out/ticks.txt"
window="$(xdotool search --name '^Orvanta$' | tail -n 1)"
dump_at 1394 "$2/first.xwd"
dump_at 1404 "$2/second.xwd"
kill -s TERM "$game"
wait "$game"
DRIVE
  run_duel_window "$root"
  local changed=0 water=0 weather=0 units=0 smoke=0 other=0 ticks from=0 fromEnd=0 to=0 toEnd=0
  # Each dump between the ticks logged before and after it: 10 ticks apart, give or take the one
  # a dump may span.
  ticks="$(cat "$root/first.xwd.tick" "$root/second.xwd.tick" 2>/dev/null | tr '\n' ' ')"
  read -r from fromEnd to toEnd _ <<< "$ticks 0 0 0 0"
  # Rows of the 1024 x 768 window: the console's lines end above 224, the bar starts at 720.
  # The statistics' figures in the debug text's cells of 8 x 16: from column 59 of rows 7 to 15,
  # column 50 of rows 18 and 19, and the effect changes' count at column 47 of row 35.
  read -r changed water weather units smoke other < <(python3 "$sources/scripts/window-changes.py" \
    "$root/first.xwd" "$root/second.xwd" 224 720 --classes --mask 472,112,552,144 --mask 400,288,624,32 \
    --mask 376,560,40,16 || echo 0 0 0 0 0 0)
  local verdict="at ticks $from and $to: $changed pixels changed: $water on water, $weather weather,"
  verdict="$verdict $units units, $smoke smoke, $other other"
  if [ "$duelStatus" -ne 0 ] || [ -z "$duelTrace" ] || ! grep -q "^ShowEngineStatistics" "$duelTrace" \
      || [ "$from" -lt 1394 ] || [ "$from" -gt 1396 ] || [ $((toEnd - from)) -gt 11 ] \
      || [ $((to - fromEnd)) -lt 9 ] || [ "$changed" -lt 10000 ] || [ "$water" -lt 1000 ] \
      || [ "$weather" -lt 1000 ] || [ "$units" -lt 100 ] || [ $((other * 100)) -gt $((changed * 5)) ]; then
    fail_duel_window "$root" "series-end window" "$verdict"
    return 1
  fi
  echo "$verdict"
}

# run-game.sh without the game's data: it names the settings file and value it looked for,
# tells how to play the demo data, fails, and leaves no lock file behind.
run_without_data() {
  local root="$fixture/no-data"
  mkdir -p "$root/config"
  echo "== smoke run: without data"
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" bash scripts/run-game.sh > "$root/output.txt" 2>&1 || status=$?
  if [ "$status" -eq 0 ] || ! grep -q "machine.reg has no \"DataPath\"" "$root/output.txt" \
      || ! grep -q "run-game.sh --demo" "$root/output.txt" || [ -n "$(ls -A "$root/config")" ]; then
    echo "smoke run without data failed (exit $status)"
    cat "$root/output.txt"
    ls -la "$root/config"
    return 1
  fi
  head -n 1 "$root/output.txt"
}

# level_view --window on a virtual display: xdotool types scroll, turn, zoom and time keys into
# the focused window, then Escape; the viewer must have drawn frames, taken every key through
# the camera input calls and closed on Escape before its frame limit.
run_level_view_window() {
  local root="$fixture/level-view"
  mkdir -p "$root"
  echo "== smoke run: level_view window"
  cat > "$root/drive.sh" <<'DRIVE'
"$1" --window --frames 3000 --png "$2/last.png" > "$2/output.txt" 2>&1 &
viewer=$!
xdotool search --sync --name '^level_view$' windowfocus --sync > /dev/null
sleep 0.3
for key in w d e plus r t; do xdotool key "$key"; sleep 0.05; done
xdotool key Escape
wait "$viewer"
DRIVE
  local status=0
  timeout 60 xvfb-run -a bash "$root/drive.sh" "$levelView" "$root" || status=$?
  if [ "$status" -ne 0 ] || ! grep -Eq '^window: [1-9][0-9]* frames, keys "WDE\+RT", tick 7168, [1-9][0-9]* triangles in 1 draw calls, closed$' "$root/output.txt" \
      || [ ! -s "$root/last.png" ]; then
    echo "smoke run level_view window failed (exit $status)"
    cat "$root/output.txt"
    return 1
  fi
  cat "$root/output.txt"
}

# run_ui_view LABEL ACTIONS EXPECTED ARGS...: ui_view --window on a virtual display with the demo
# data's skin set showing ARGS (a resource script and a template, or a message box); xdotool runs
# ACTIONS, one command a line, on the focused window; the viewer must print every line of
# EXPECTED, close with its dialog and leave its last picture. Its sound goes through SDL2's disk
# driver into mix.raw (44,100 Hz stereo). The pointer starts at the view's middle, and
# the viewer holds it in relative mode, so a mouse moves by relative motion.
run_ui_view() {
  local label="$1" actions="$2" expected="$3"
  shift 3
  local root="$fixture/ui-view-$label"
  mkdir -p "$root/config"
  echo "== smoke run: ui_view $label"
  demo_data --settings "$root/config" "$root/data" > /dev/null
  cat > "$root/drive.sh" <<'DRIVE'
root="$1" actions="$2"
shift 2
"$@" > "$root/output.txt" 2>&1 &
viewer=$!
xdotool search --sync --name '^ui_view$' windowfocus --sync > /dev/null
sleep 0.5
while IFS= read -r action; do
  [ -n "$action" ] && xdotool $action
  sleep 0.2
done <<< "$actions"
wait "$viewer"
DRIVE
  local status=0
  ORVANTA_AUDIO=sdl SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$root/mix.raw" \
    timeout 60 xvfb-run -a bash "$root/drive.sh" "$root" "$actions" \
    "$uiView" --window --frames 3000 --png "$root/last.png" "$root/data" "$@" || status=$?
  local missing="" line
  while IFS= read -r line; do
    grep -qx -- "$line" "$root/output.txt" || missing="$missing
  $line"
  done <<< "$expected"
  if [ "$status" -ne 0 ] || [ -n "$missing" ] || [ ! -s "$root/last.png" ]; then
    echo "smoke run ui_view $label failed (exit $status)${missing:+; missing:}$missing"
    cat "$root/output.txt"
    return 1
  fi
  cat "$root/output.txt"
}

# sound_probe on the demo's tank shots through SDL2's disk driver: the file must hold sound,
# and its first placement (centred) both channels alike.
run_sound_probe() {
  local root="$fixture/sound-probe"
  mkdir -p "$root"
  echo "== smoke run: sound_probe TankShot"
  demo_data "$root/data" > /dev/null
  local status=0
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$root/mix.raw" ORVANTA_AUDIO=sdl timeout 60 \
    "$soundProbe" "$root/data" TankShot > "$root/output.txt" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || ! python3 - "$root/mix.raw" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
loud = [i for i, v in enumerate(samples) if abs(v) > 64]
if not loud:
    sys.exit("the mix is silent")
first = loud[0] & ~1
left = sum(abs(v) for v in samples[first : first + 4000 : 2])
right = sum(abs(v) for v in samples[first + 1 : first + 4001 : 2])
if abs(left - right) > 0.02 * max(left, right):
    sys.exit("the centred shot is not centred: %d against %d" % (left, right))
print("mix of %d frames, peak %d" % (len(samples) // 2, max(abs(v) for v in samples)))
PY
  then
    echo "smoke run sound_probe failed (exit $status)"
    cat "$root/output.txt"
    return 1
  fi
  cat "$root/output.txt"
}

# The demo mission heard through SDL2's disk driver: engines, shots and spoken answers must
# reach the file, and somewhere one side of the field must sound louder than the other (the
# shots and engines are panned to where they are, not played centred). The day music must
# play from the mission's first second on: the pad every demo track holds at 261.6 Hz, which
# no other demo sound makes but speech, stands far above its neighbours in nearly every
# half-second that no spoken line covers (the trace's sound starts tell the output frame where
# each line begins; a line is taken to cover two seconds).
run_demo_sound() {
  local root="$fixture/demo-sound"
  mkdir -p "$root/config" "$root/out"
  demo_data --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  write_no_intro > "$root/config/user.reg"
  printf 'TraceSounds 1\n%bQuitAfterFrames 800\n' "$duelPastBriefing" > "$root/data/autoexec.con"
  echo "== smoke run: demo mission heard"
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" ORVANTA_VIDEO=headless ORVANTA_AUDIO=sdl SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$root/mix.raw" timeout 120 "$game" > "$root/output.txt" 2>&1 || status=$?
  local trace
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ "$status" -ne 0 ] || [ ! -s "$root/mix.raw" ] || [ -z "$trace" ] \
      || ! python3 - "$root/mix.raw" "$trace" <<'PY'
import math, re, struct, sys
data = open(sys.argv[1], "rb").read()
spoken = [int(frame) for frame in re.findall(r"Sound started: voice voices\\\S+ at tick \d+, output frame (\d+)",
                                             open(sys.argv[2], errors="replace").read())]
samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
window = 2 * 22050
loud = panned = 0
for start in range(0, len(samples) - window + 1, window):
    part = samples[start : start + window]
    left = math.sqrt(sum(v * v for v in part[0::2]) / (window // 2))
    right = math.sqrt(sum(v * v for v in part[1::2]) / (window // 2))
    if max(left, right) > 100:
        loud += 1
        if abs(left - right) > 0.25 * max(left, right):
            panned += 1
if loud < 2:
    sys.exit("the demo mission is silent (%d loud half-seconds)" % loud)
if panned == 0:
    sys.exit("nothing in the demo mission is panned")
print("%d loud half-seconds, %d of them panned" % (loud, panned))

def power(part, hertz):
    w = 2 * math.cos(2 * math.pi * hertz / 44100)
    a = b = 0.0
    for v in part:
        a, b = v + w * a - b, a
    return a * a + b * b - w * a * b + 1.0

halves = []
covered = 0
for start in range(0, len(samples) - window + 1, window):
    half = start // window
    part = samples[start : start + window : 2]
    pad = power(part, 261.63)
    around = (power(part, 231.63) + power(part, 291.63)) / 2
    heard = 10 * math.log10(pad / around) >= 20
    if half >= 2 and any(0 <= half - frame // (window // 2) < 4 for frame in spoken):
        covered += 1
        continue
    halves.append(heard)
if not any(halves[:2]):
    sys.exit("no music in the mission's first second")
if len(halves) < 4 or sum(halves) < 0.8 * len(halves):
    sys.exit("music in only %d of %d half-seconds (%d under speech)" % (sum(halves), len(halves), covered))
print("music in %d of %d half-seconds (%d more under speech)" % (sum(halves), len(halves), covered))
PY
  then
    echo "smoke run demo mission heard failed (exit $status)"
    cat "$root/output.txt"
    cat "$root"/out/*-Trace.txt 2>/dev/null
    return 1
  fi
}

# heard_within MIX HALVES: true when the 44,100 Hz stereo 16-bit MIX holds sound (a root mean
# square above 100) in one of its first HALVES half-seconds.
heard_within() {
  python3 - "$1" "$2" <<'PY'
import math, struct, sys
try:
    data = open(sys.argv[1], "rb").read()
except OSError:
    data = b""
samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
window = 2 * 22050
halves = [math.sqrt(sum(v * v for v in samples[s : s + window]) / window)
          for s in range(0, len(samples) - window + 1, window)]
sys.exit(0 if any(level > 100 for level in halves[: int(sys.argv[2])]) else 1)
PY
}

# The demo's intro in the game's real window under Xvfb, its sound track through SDL2's disk
# driver: the intro must start before the front end, sound from its first second, and Escape
# held for half a second must end it long before its 100 pictures, the front end following.
run_intro_window() {
  local root="$fixture/intro-window"
  mkdir -p "$root/config" "$root/out"
  demo_data --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  printf 'QuitAfterFrames 30\n' > "$root/data/autoexec.con"
  echo "== smoke run: the intro in the game's window"
  write_window_drive_start "^Intro video " > "$root/drive.sh"
  cat >> "$root/drive.sh" <<'DRIVE'
sleep 1
xdotool keydown Escape; sleep 0.5; xdotool keyup Escape
wait "$game"
DRIVE
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" ORVANTA_AUDIO=sdl SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$root/mix.raw" \
    timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$root/drive.sh" "$game" "$root" || status=$?
  local trace verdict=""
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ -n "$trace" ]; then
    verdict="$(awk '/^Intro video video.intro0\.kvq: 640 x 256/ { started = NR }
      /^Intro video ended after / { ended = NR; pictures = $5 }
      /^First frame/ && !first { first = NR }
      END {
        if (!started) { print "the intro did not start"; exit }
        if (!ended) { print "the intro did not end"; exit }
        if (pictures + 0 >= 100) print "Escape did not end the intro (" pictures " pictures)"
        if (!first || first < ended) print "the front end did not follow the intro"
      }' "$trace")"
    if [ -z "$verdict" ] && ! heard_within "$root/mix.raw" 2; then
      verdict="the intro's sound track is not heard in its first second"
    fi
  fi
  if [ "$status" -ne 0 ] || [ -z "$trace" ] || [ -n "$verdict" ]; then
    echo "smoke run intro window failed (exit $status): $verdict"
    cat "$root/output.txt" 2>/dev/null
    [ -n "$trace" ] && cat "$trace"
    return 1
  fi
  grep -E "^Intro video" "$trace"
}
# The same two copies go on to the game: a map picked, Ready, Start, the countdown in both
# rooms, and the same skirmish played in both windows, tick for tick.
run_lan_game_window() {
  echo "== smoke run: two copies count down from their rooms and play the same skirmish"
  mkdir -p "$fixture/lan-game"
  bash "$sources/scripts/run-multiplayer-smoke.sh" "$game" "$demoTool" "$fixture/lan-game" start
}

# The online lobby in the game's real window under Xvfb, started by `run-game.sh --demo --lobby`
# and driven by xdotool: the Loopback row and Connect on the server selection; on the login
# screen, which a new user gets, a name and the password twice, then Enter; on the lobby screen
# a line typed into the chat input and Enter. The server relays the line to its channel, and the
# trace log must show it as a row of the chat, after the greeting of the demo's resident Maren. The pointer moves from the top left corner in
# counts of 1.6 pixels at 1024 x 768, which are the screens' dialog units: the Loopback row at
# (94, 108), Connect at (360, 268), the login's fields at x 325 and y 74, 98 and 122, the chat
# input at (304, 386). Afterwards no lobby server may be left running, and the password may
# stand in none of the files the run leaves.
run_lobby_window() {
  local root="$fixture/lobby-window"
  mkdir -p "$root/demo/config"
  write_no_intro > "$root/demo/config/user.reg"
  echo "== smoke run: the online lobby in the game's window"
  cat > "$root/drive.sh" <<'DRIVE'
root="$1" sources="$2"
awaited() {
  for _ in $(seq "${2:-100}"); do
    grep -qs "$1" "$root"/demo/out/*-Trace.txt && return 0
    sleep 0.1
  done
  echo "no trace line $1"
  return 1
}
at() { xdotool mousemove_relative -- -3000 -3000; sleep 0.1; xdotool mousemove_relative -- "$1" "$2"; sleep 0.2; }
field() { at "$1" "$2"; xdotool click 1; sleep 0.2; xdotool type --delay 40 "$3"; sleep 0.2; }
ORVANTA_VIDEO=sdl bash "$sources/scripts/run-game.sh" --demo --lobby > "$root/output.txt" 2>&1 &
run=$!
trap 'kill -s TERM "$run" 2> /dev/null; wait "$run"' EXIT
awaited "^Front-end screen ff0e" 600 || exit 1
xdotool search --sync --name '^Orvanta$' windowfocus --sync > /dev/null
sleep 0.5
at 94 108; xdotool click 1; sleep 0.3
at 360 268; xdotool click 1
awaited "^Front-end screen ff0b" || exit 1
sleep 0.5
field 325 74 Smoke
field 325 98 'pw-Smoke-5150'
field 325 122 'pw-Smoke-5150'
xdotool key Return
awaited "^Front-end screen ff0c" || exit 1
awaited "^Lobby chat row: Maren: Hello and welcome" || exit 1
sleep 0.5
field 304 386 'Hello from the smoke run'
xdotool key Return
awaited "^Lobby chat row: .*Hello from the smoke run" || exit 1
DRIVE
  local status=0
  ORVANTA_GAME="$game" ORVANTA_DEMO_TOOL="$demoTool" ORVANTA_LOBBY_SERVER="$lobbyServer" \
    ORVANTA_LOBBY_PROBE="$lobbyProbe" ORVANTA_DEMO_DIR="$root/demo" \
    timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$root/drive.sh" "$root" "$sources" || status=$?
  local trace server verdict=""
  trace="$(ls "$root"/demo/out/*-Trace.txt 2>/dev/null | head -n 1)"
  server="$(sed -n 's/^Lobby server of the demo on .* (process \([0-9]*\))$/\1/p' "$root/output.txt")"
  [ -n "$server" ] || verdict="$verdict; the lobby server never started"
  [ -n "$server" ] && kill -0 "$server" 2> /dev/null && verdict="$verdict; the lobby server $server is still running"
  grep -rqsF "pw-Smoke-5150" "$root/demo" "$root/output.txt" && verdict="$verdict; the password stands in a file"
  [ -n "$trace" ] && grep -q "^translate" "$trace" && verdict="$verdict; a text was not translated"
  if [ "$status" -ne 0 ] || [ -z "$trace" ] || [ -n "$verdict" ] || ! grep -q "^Lobby chat row: .*Hello from the smoke run" "$trace"; then
    echo "smoke run online lobby in its window failed (exit $status)$verdict"
    cat "$root/output.txt"
    [ -n "$trace" ] && cat "$trace"
    [ -n "$server" ] && kill -s TERM "$server" 2> /dev/null
    return 1
  fi
  grep "^Front-end screen\|^Lobby chat row" "$trace"
}

# With names of this script's functions as arguments, only those run.
if [ $# -gt 0 ]; then
  for only in "$@"; do "$only"; done
  exit 0
fi
run_without_data
run_sound_probe
run_demo_sound
run_intro_window
run_level_view_window
# The program's message template, whose OK a real mouse clicks; the sheet of button kinds, whose
# OK Alt+O presses through its mnemonic; the box "Quit?", whose default No answers Return; the
# sample panel, which slides in, takes Return on its Close and slides out before it closes.
run_ui_view message-template $'mousemove_relative -- -45 23\nclick 1' 'message 0 wParam 1' \
  "$sources/resources/dialogs.rc" IDD_MESSAGE
run_ui_view button-sheet 'key alt+o' 'message 0 wParam 1' "$sources/tools/ui_view/samples/buttons.rc" IDD_BUTTONS
# The pointer rests on the sheet's OK until its tooltip shows; Return then presses OK.
run_ui_view button-tooltip $'mousemove_relative -- -45 48\nsleep 1\nkey Return' $'tooltip 1\nmessage 0 wParam 1' \
  "$sources/tools/ui_view/samples/buttons.rc" IDD_BUTTONS
run_ui_view quit-box 'key Return' 'message 0 wParam 7' --message-box translateDemoQuit 0x104
run_ui_view sliding-panel 'key Return' 'message 0 wParam 1' --skin 36 "$sources/tools/ui_view/samples/sliding.rc" \
  IDD_SLIDING
# The demo's video plays in its sheet with its sound and, at its end, tells the sheet, which ends.
run_ui_view video-sheet '' 'message 19 wParam 501' "$sources/tools/ui_view/samples/video.rc" IDD_VIDEO
heard_within "$fixture/ui-view-video-sheet/mix.raw" 4 || {
  echo "smoke run ui_view video-sheet failed: the video's sound is not heard in its first two seconds"
  exit 1
}
# The sheet of scrolling controls (rows 16 pixels tall from y 32, 20 in view; the vertical bar at
# x 492 to 508 with its arrows 12 tall and 290 pixels of travel over 0 to 180; the track bar's
# travel from x 202, 200 long): a click on row 2, Shift on row 5, Ctrl on row 7; three wheel
# steps; the thumb dragged 100 pixels to 64; a page down the channel (19 rows); a right-button
# drag of four moves, a row each, which sends no right click, and a right click after it; the
# down arrow held for a few frames; the track bar dragged to 30; OK.
listActions='mousemove_relative -- -120 -168
click 1
mousemove_relative -- 0 48
keydown shift
click 1
keyup shift
mousemove_relative -- 0 32
keydown ctrl
click 1
keyup ctrl
click 5
click 5
click 5
mousemove_relative -- 300 -97
mousedown 1
mousemove_relative -- 0 100
mouseup 1
mousemove_relative -- 0 145
click 1
mousemove_relative -- -300 -100
mousedown 3
mousemove_relative -- 0 -8
mousemove_relative -- 0 -8
mousemove_relative -- 0 -8
mousemove_relative -- 0 -8
mouseup 3
click 3
mousemove_relative -- 300 150
mousedown 1
mouseup 1
mousemove_relative -- -292 48
mousedown 1
mousemove_relative -- 62 0
mouseup 1
mousemove_relative -- 50 37
click 1'
listLines='message 17 wParam 301 lParam 2
message 17 wParam 301 lParam 3
message 17 wParam 301 lParam 4
message 17 wParam 301 lParam 5
message 17 wParam 301 lParam 7
message 277 wParam 301 lParam 1
message 277 wParam 301 lParam 2
message 277 wParam 301 lParam 3
message 277 wParam 301 lParam 64
message 277 wParam 301 lParam 83
message 277 wParam 301 lParam 84
message 277 wParam 301 lParam 85
message 277 wParam 301 lParam 86
message 277 wParam 301 lParam 87
message 517 wParam 301 lParam 13107400
message 277 wParam 301 lParam 88
message 277 wParam 302 lParam 30
message 0 wParam 1'
run_ui_view list-sheet "$listActions" "$listLines" "$sources/tools/ui_view/samples/lists.rc" IDD_LISTS
[ "$(grep -c '^message 517 ' "$fixture/ui-view-list-sheet/output.txt")" = 1 ] || {
  echo "smoke run ui_view list-sheet: the right-button drag sent a right click"
  exit 1
}
# The sheet of text entry (the name field's middle at (217, 50), the second field 36 lower,
# the list's drop button at (296, 371), its rows opening above it, the Sound tab at (420, 48),
# OK at (319, 421)): "Orvanta" typed into the name field, selected by Shift+Home, copied by
# Ctrl+Insert and pasted into the second field by Shift+Insert through the desktop clipboard;
# the list opened and East chosen; the Network page by Alt+N, the Sound page by a click.
fieldActions='mousemove_relative -- -103 -190
click 1
type Orvanta
key shift+Home
key ctrl+Insert
mousemove_relative -- 0 36
click 1
key shift+Insert
mousemove_relative -- 79 285
click 1
mousemove_relative -- -79 -66
click 1
key alt+n
mousemove_relative -- 203 -257
click 1
mousemove_relative -- -101 373
click 1'
fieldLines='edit 402 Orvanta
edit 404 Orvanta
combo 408 2 East
tab 410 2
tab 410 1
message 0 wParam 1'
run_ui_view field-sheet "$fieldActions" "$fieldLines" "$sources/tools/ui_view/samples/fields.rc" IDD_FIELDS
# The game's menu strip: a click opens Game, a click on Show the grid below it chooses that
# check item; the orders as a context menu at (440, 400), opening upwards in two columns: a
# click on Scout.
run_ui_view menu-strip $'mousemove_relative -- -270 -232\nclick 1\nmousemove_relative -- 0 32\nclick 1' \
  'menu 273 wParam 202' "$sources/tools/ui_view/samples/menus.rc" --menu GameMenu
run_ui_view context-menu $'mousemove_relative -- 65 104\nclick 1' 'menu 273 wParam 322' \
  "$sources/tools/ui_view/samples/menus.rc" --context OrdersMenu 440 400
run_once headless null env ORVANTA_VIDEO=headless
run_once sdl gl xvfb-run -a env ORVANTA_VIDEO=sdl
run_session
run_profile
demo_session demo-headless headless
demo_session demo-again headless
demo_session demo-sdl sdl xvfb-run -a
# The same mission through the device's fixed-function vertex processing, as on a card without
# vertex shaders: it must play and save exactly as the shader path does.
demo_session demo-fixed-path sdl xvfb-run -a env ORVANTA_GFX_VS=0
run_front_end_window
run_chat_window
# Net voice plays on the wall clock, which a loaded machine stretches past the phrase's pauses: a
# failed run gets one more, on a fresh fixture, as ctest gives its tests under CI.
run_voice_window || { rm -rf "$fixture/voice-window"; echo "== the net voice run once more"; run_voice_window; }
run_buildings_window
run_group_popup_window
run_commands_window
run_water_window
run_series_end_window
run_lan_game_window
run_lobby_window
signals_in_game signals-sdl sdl "TERM INT HUP CLOSE" xvfb-run -a
run_display_lost
for save in first last; do
  for other in demo-again demo-sdl demo-fixed-path; do
    if ! cmp "$fixture/demo-headless/out/Save/$save.sav" "$fixture/$other/out/Save/$save.sav"; then
      echo "smoke run demo mission: $save.sav of $other differs from the first run's"
      exit 1
    fi
  done
done
echo "demo saves equal across runs: $(stat -c %s "$fixture/demo-headless/out/Save/last.sav") bytes"
