#!/usr/bin/env bash
# The smoke runs that are not scenarios (tests/scenarios) yet, called by run-smoke.sh after them:
# the game in its real window under Xvfb driven by xdotool (x-input-runs.sh keeps the three runs
# that prove the real X input path): the level editor's new map in its window; the camera, the
# view frames, the mini-map, the bar, the game's menu to the statistics, selections and orders,
# the command panel and placement.
# ORVANTA_GAME names a game binary to run instead of building one, ORVANTA_DEMO_TOOL the data
# tool. Names of the script's run functions as arguments run only those (e.g.
# "smoke-runs.sh run_camera_window"), after the same builds.
EXTRA_PACKAGES="xvfb xauth xdotool x11-apps python3-xlib"
source "$(dirname "$0")/common.sh"
install_missing_packages
game="${ORVANTA_GAME:-}"
demoTool="${ORVANTA_DEMO_TOOL:-}"
if [ -z "$game" ]; then
  build_preset default
  game="$PWD/build/default/src/app/orvanta"
fi
if [ -z "$demoTool" ]; then
  build_preset default make_demo_data
  demoTool="$PWD/build/default/tools/make_demo_data"
fi
sources="$PWD"

fixture="$(mktemp -d /tmp/orvanta_smoke_XXXXXX)"
trap 'rm -rf "$fixture"' EXIT

# The demo data set is written once (encoding its videos costs seconds a run); each run's data
# folder is a copy of it, with settings of its own.
"$demoTool" "$fixture/demo-data" > /dev/null
demo_data() { "$demoTool" --copy-of "$fixture/demo-data" "$@"; }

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

# The lines of a window-driving script that dump the game's window ($3 of the script is
# window-colours.py) until it shows a picture, at least 64 distinct colours and none on more
# than 90% of it, and write the last counts to $2/colours.txt.
write_colour_watch() {
  cat <<'DRIVE'
colours=0
share=100
# The window is made again when the device is, so each look finds it anew.
for attempt in $(seq 1 100); do
  sleep 0.2
  window="$(xdotool search --name '^Orvanta$' | tail -n 1)"
  [ -n "$window" ] || continue
  xwd -silent -id "$window" > "$2/window.xwd" 2>/dev/null || continue
  read -r colours share < <(python3 "$3" "$2/window.xwd" || echo 0 100)
  [ "$colours" -ge 64 ] && [ "$share" -le 90 ] && break
done
echo "$colours $share" > "$2/colours.txt"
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

# The demo mission in the game's real window under Xvfb: the window, found by the title the
# language table gives it, is read back from the X server (xwd) while the mission runs, until a
# dump holds at least 64 distinct colours and no colour covers more than 90% of it; a black or
# blank window with only the cursor on it never does.
run_demo_window() {
  local root="$fixture/demo-window"
  mkdir -p "$root/config" "$root/out"
  # A data set the tool could not finish would show only as a missing mission in the trace.
  if ! demo_data --settings "$root/config" --output-dir "$root/out" "$root/data" > "$root/tool.txt" 2>&1 \
      || [ ! -s "$root/data/Levels/DemoDuel.mis" ]; then
    echo "smoke run demo mission in its window: the demo data tool did not write the mission"
    cat "$root/tool.txt"
    ls -lR "$root/data/Levels" 2>&1
    return 1
  fi
  write_no_intro > "$root/config/user.reg"
  printf 'StartGame DemoDuel\nQuitAfterFrames 2000\n' > "$root/data/autoexec.con"
  echo "== smoke run: demo mission in its window"
  cat > "$root/drive.sh" <<'DRIVE'
ORVANTA_VIDEO=sdl "$1" > "$2/output.txt" 2>&1 &
game=$!
timeout 60 xdotool search --sync --name '^Orvanta$' > /dev/null
DRIVE
  write_colour_watch >> "$root/drive.sh"
  echo 'wait "$game"' >> "$root/drive.sh"
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" timeout 240 xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$root/drive.sh" "$game" "$root" "$PWD/scripts/window-colours.py" || status=$?
  local colours=0 share=100 trace
  [ -f "$root/colours.txt" ] && read -r colours share < "$root/colours.txt"
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$trace" ] || ! grep -q "Started Levels.DemoDuel.mis: 1" "$trace" \
      || ! grep -q "^Graphics device: gl, " "$trace" || [ "$colours" -lt 64 ] || [ "$share" -gt 90 ]; then
    echo "smoke run demo mission in its window failed (exit $status, $colours colours, one of them on $share%)"
    ls -l --time-style=full-iso "$root/data/Levels"
    cat "$root/output.txt"
    [ -n "$trace" ] && cat "$trace"
    return 1
  fi
  echo "the window showed $colours distinct colours, the commonest on $share% of it"
}

# The level editor in the game's real window under Xvfb, started as `run-game.sh --demo --editor`
# starts it: the new map's ground with the brush square under the pointer, moved by xdotool to
# the window's middle; the window's dump must show a picture as the demo mission's does.
run_editor_window() {
  local root="$fixture/editor-window"
  mkdir -p "$root/config" "$root/out"
  demo_data --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  write_no_intro > "$root/config/user.reg"
  printf 'StartEditor \nQuitAfterFrames 2000\n' > "$root/data/autoexec.con"
  echo "== smoke run: the level editor in its window"
  write_window_drive_start "^Editor started: " > "$root/drive.sh"
  cat >> "$root/drive.sh" <<'DRIVE'
window="$(xdotool search --name '^Orvanta$' | tail -n 1)"
xdotool mousemove --window "$window" 512 300
DRIVE
  write_colour_watch >> "$root/drive.sh"
  printf 'kill -s TERM "$game"\nwait "$game"\n' >> "$root/drive.sh"
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$root/drive.sh" "$game" "$root" "$PWD/scripts/window-colours.py" || status=$?
  local colours=0 share=100 trace
  [ -f "$root/colours.txt" ] && read -r colours share < "$root/colours.txt"
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$trace" ] || ! grep -q "^Editor started: 1" "$trace" \
      || ! grep -q "^Graphics device: gl, " "$trace" || [ "$colours" -lt 64 ] || [ "$share" -gt 90 ]; then
    echo "smoke run level editor in its window failed (exit $status, $colours colours, one of them on $share%)"
    cat "$root/output.txt"
    [ -n "$trace" ] && cat "$trace"
    return 1
  fi
  echo "the editor's window showed $colours distinct colours, the commonest on $share% of it"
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

# The front end's controls in the game's real window under Xvfb, used by a real mouse: on the
# setup page the game type's drop-down opened by its button must show its rows over the items
# below it (the screenshot's rectangle of the list changes), as must the first row's player
# list; then, from the main menu, Exit, Yes and a click on the rolling credits, which must end
# the program (the click reaches the credits' screen once). The pointer moves in counts of 1.6
# pixels at 1024 x 768, the screens' dialog units: Skirmish at (155, 228), the game type's
# button at (205, 80), the first row's player button at (490, 133), Back at (225, 431) and the
# main menu's Exit at (403, 431).
run_window_controls() {
  local root="$fixture/window-controls"
  mkdir -p "$root/config" "$root/out"
  demo_data --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  write_no_intro > "$root/config/user.reg"
  echo "== smoke run: the front end's drop-downs and the credits by a real mouse"
  cat > "$root/drive.sh" <<'DRIVE'
game="$1" root="$2" changed="$3"
awaited() {
  for _ in $(seq "${2:-100}"); do
    grep -qs "$1" "$root"/out/*-Trace.txt && return 0
    sleep 0.1
  done
  echo "no trace line $1"
  return 1
}
at() { xdotool mousemove_relative -- -3000 -3000; sleep 0.1; xdotool mousemove_relative -- "$1" "$2"; sleep 0.2; }
shots=0
# shot NAME: Print Screen, and the picture it wrote kept as NAME.bmp.
shot() {
  xdotool key Print
  local file
  file="$(printf '%s/out/SShot%03d.bmp' "$root" "$shots")"
  for _ in $(seq 50); do [ -s "$file" ] && break; sleep 0.1; done
  sleep 0.2
  mv "$file" "$root/$1.bmp"
  shots=$((shots + 1))
}
ORVANTA_VIDEO=sdl "$game" -player Anna > "$root/output.txt" 2>&1 &
pid=$!
trap 'kill -s TERM "$pid" 2> /dev/null' EXIT
awaited "^Front-end screen 0001" 600 || exit 1
xdotool search --sync --name '^Orvanta$' windowfocus --sync > /dev/null
sleep 0.5
at 155 228; xdotool click 1
awaited "^Front-end screen 0003" || exit 1
sleep 1
at 205 80; shot setup
xdotool click 1; sleep 0.5; shot game-types
python3 "$changed" "$root/setup.bmp" "$root/game-types.bmp" 100 156 336 246 > "$root/game-types.txt" || { echo "the game types' list is not shown"; exit 1; }
xdotool click 1; sleep 0.5
at 490 133; shot setup-again
xdotool click 1; sleep 0.5; shot players
python3 "$changed" "$root/setup-again.bmp" "$root/players.bmp" 608 242 792 372 > "$root/players.txt" || { echo "the first row's players are not shown"; exit 1; }
xdotool click 1; sleep 0.5
at 225 431; xdotool click 1
awaited "^Front-end screen 0001" || exit 1
sleep 0.5
at 403 431; xdotool click 1; sleep 0.8
xdotool key Return
awaited "^Credits rolling over credits" || exit 1
sleep 1
xdotool click 1
for _ in $(seq 100); do
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2> /dev/null && { echo "still running after a click on the credits"; exit 1; }
trap - EXIT
wait "$pid"
DRIVE
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$root/drive.sh" "$game" "$root" "$PWD/scripts/screenshot-region-changed.py" > "$root/drive.txt" 2>&1 || status=$?
  local trace
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$trace" ] || ! grep -q "Shutdown complete" "$trace"; then
    echo "smoke run the front end's drop-downs and the credits failed (exit $status)"
    cat "$root/drive.txt" "$root/output.txt"
    [ -n "$trace" ] && cat "$trace"
    return 1
  fi
  echo "game types' list: $(cat "$root/game-types.txt") pixels changed; players' list: $(cat "$root/players.txt")"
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

# The camera of the demo mission in the game's real window under Xvfb, driven by xdotool: Print
# Screen writes SShot000.bmp onwards and the trace line of the view's camera at each, between
# them the pointer pushed against the left edge for more than 30 frames, the wheel turned towards
# the player, Page Up held, a right-drag and the left arrow held. The view must have moved left,
# zoomed in, zoomed out again, turned and scrolled by the key.
run_camera_window() {
  local root="$fixture/camera-window"
  start_duel_window "$root" "" "the camera in the game's window"
  cat >> "$root/drive.sh" <<'DRIVE'
# 320 counts from the edge come back to the middle.
xdotool mousemove_relative -- 320 0; sleep 0.3
shot
# The opening's flight ends at the farthest distance: the wheel zooms in before Page Up zooms out.
xdotool click 5; xdotool click 5; sleep 0.3
shot
xdotool keydown Prior; sleep 0.5; xdotool keyup Prior; sleep 0.2
shot
xdotool mousedown 3
for _ in 1 2 3 4 5 6; do xdotool mousemove_relative -- 10 0; sleep 0.05; done
xdotool mouseup 3; sleep 0.2
shot
xdotool keydown Left; sleep 0.8; xdotool keyup Left; sleep 0.5
shot
kill -s TERM "$game"
wait "$game"
DRIVE
  run_duel_window "$root"
  local verdict=""
  [ -n "$duelTrace" ] && verdict="$(awk -F'[ ,]+' '/^Screenshot 1: view 0 at / {
      n++; x[n] = $6; y[n] = $7; d[n] = $9; yaw[n] = $11 }
    END {
      if (n != 6) { print "screenshots " n; exit }
      if (!(x[2] < x[1] - 1)) print "the left edge did not move the view left"
      if (!(d[3] < d[2])) print "the wheel did not zoom in"
      if (!(d[4] > d[3])) print "Page Up did not zoom out"
      if (yaw[5] == yaw[4]) print "the right-drag did not turn the view"
      if (x[6] == x[5] && y[6] == y[5]) print "the left arrow did not scroll"
    }' "$duelTrace")"
  [ -s "$root/out/SShot005.bmp" ] || verdict="$verdict [no SShot005.bmp]"
  passed_duel_window "$root" "camera window" "$verdict" || return 1
  grep "^Screenshot" "$duelTrace"
}

# The secondary views in the game's window: the main view scrolled left and come to rest (the
# game paused, so that no hit shakes it), then the column divider's upper button clicked by a
# real mouse swaps the main view with view 1 (still over the level's centre), and a second click
# swaps them back to where the main view rested; a screenshot of each step.
run_view_frames_window() {
  local root="$fixture/view-frames-window"
  start_duel_window "$root" 'ShowSecondaryViews 1\n' "the view frames' swap button in the game's window"
  cat >> "$root/drive.sh" <<'DRIVE'
# At 1024 x 768 one count is 1.6 pixels: from the left edge to the upper swap button, centred
# at (534, 120) on the column divider, which is centred on the height above the object panel's
# place (the panel is hidden, its place above the bar is kept); the tab bar beside the panel
# narrows the main view's column. The game is paused first: a shell's hit by the bridge shakes
# the main view, which would move it between the swaps.
xdotool key Pause; sleep 0.2
xdotool mousemove_relative -- 334 -165
# The edge's scroll glides on after the pointer left it, for more frames the slower they come,
# and a camera swapped out still glides: the views are swapped once four screenshots in a row,
# each waited for in the trace log, show the main view at one place.
taken=1
for _ in $(seq 40); do
  shot
  taken=$((taken + 1))
  timeout 10 sh -c 'until [ "$(grep -c "^Screenshot 1: view 0 at " "$1"/out/*-Trace.txt)" -ge "$2" ]; do
    sleep 0.1; done' sh "$2" "$taken" || true
  [ "$taken" -ge 5 ] && [ "$(grep "^Screenshot 1: view 0 at " "$2"/out/*-Trace.txt | tail -n 4 | cut -d' ' -f6-7 |
    sort -u | wc -l)" -eq 1 ] && break
done
xdotool click 1; sleep 0.3
shot
xdotool click 1; sleep 0.3
shot
kill -s TERM "$game"
wait "$game"
DRIVE
  run_duel_window "$root"
  local verdict=""
  [ -n "$duelTrace" ] && verdict="$(awk -F'[ ,]+' '/^Screenshot 1: view 0 at / { n++; x[n] = $6; y[n] = $7 }
    END {
      if (n < 7) { print "screenshots " n; exit }
      b = n - 2
      for (i = b - 3; i < b; i++)
        if (x[i] != x[b] || y[i] != y[b]) { print "the main view did not come to rest"; exit }
      if (!(x[b] < x[1] - 1)) print "the left edge did not move the main view"
      if (x[n - 1] == x[b]) print "the swap button did not bring view 1 into the main view"
      if (x[n] != x[b] || y[n] != y[b]) print "the second click did not swap the views back"
    }' "$duelTrace")"
  passed_duel_window "$root" "view frames window" "$verdict" || return 1
  grep "^Screenshot" "$duelTrace"
}

# The mini-map in the game's window, driven by a real mouse: from the left edge to the bar's Map
# button at (40, 744), whose click slides the mini-map in at the bottom left; the terrain button
# in the middle of its row at (107, 705) turns its picture to altitude colours; a right click on
# the map at (150, 600) flies the camera there. Each step's screenshot: the map's square differs
# from the one before, and the camera of the last stands elsewhere than before the right click.
run_minimap_window() {
  local root="$fixture/minimap-window"
  start_duel_window "$root" "" "the mini-map in the game's window"
  cat >> "$root/drive.sh" <<'DRIVE'
# At 1024 x 768 one count is 1.6 pixels.
xdotool mousemove_relative -- 25 225; sleep 0.3
xdotool click 1; sleep 1.5
shot
xdotool mousemove_relative -- 42 -24; sleep 0.3
xdotool click 1; sleep 0.5
shot
xdotool mousemove_relative -- 27 -66; sleep 0.3
xdotool click 3; sleep 1.0
shot
kill -s TERM "$game"
wait "$game"
DRIVE
  run_duel_window "$root"
  local verdict=""
  [ -n "$duelTrace" ] && verdict="$(awk -F'[ ,]+' '/^Screenshot 1: view 0 at / { n++; x[n] = $6; y[n] = $7 }
    END {
      if (n != 4) { print "screenshots " n; exit }
      if (x[4] - x[3] < 4 && x[3] - x[4] < 4 && y[4] - y[3] < 4 && y[3] - y[4] < 4)
        print "the right click on the mini-map did not fly the camera"
    }' "$duelTrace")"
  if [ -z "$verdict" ] && [ -s "$root/out/SShot003.bmp" ]; then
    verdict="$(python3 - "$root/out" <<'CHECK'
import struct, sys
def square(name):
    b = open(sys.argv[1] + "/" + name, "rb").read()
    off = struct.unpack_from("<I", b, 10)[0]
    w, h = struct.unpack_from("<ii", b, 18)
    stride = (w * 3 + 3) & ~3
    return [b[off + (h - 1 - y) * stride + 3 * x: off + (h - 1 - y) * stride + 3 * x + 3]
            for y in range(480, 670, 5) for x in range(10, 200, 5)]
shots = [square("SShot%03d.bmp" % n) for n in range(3)]
if shots[1] == shots[0]: print("the Map button did not slide the mini-map in")
if shots[2] == shots[1]: print("the terrain button did not change the map's colours")
CHECK
)"
  fi
  [ -s "$root/out/SShot003.bmp" ] || verdict="$verdict [no SShot003.bmp]"
  passed_duel_window "$root" "mini-map window" "$verdict" || return 1
  grep "^Screenshot" "$duelTrace"
}

# The demo played from the player menu to the statistics and back in the game's real window, by
# a real mouse and keyboard, its sound through SDL2's disk driver: "Anna" typed in the player
# menu and Return; Skirmish; on the setup page the second row's computer player "Demo AI" and
# its race "South", Start; then the bar's Game menu: Save, whose proposal Enter writes; Load,
# whose first row is that save; Options, whose music slider on the Sound page is dragged with
# the button held, then OK; End, Yes: the statistics, Esc: the setup page. The trace must name
# each screen, the save and the load, in that order, and the sound must not be silent. At 1024 x 768 the window holds the mouse in relative mode at 1.6 pixels a count,
# so the counts from the top left corner are the positions on a 640 x 480 screen: the name
# field at (155, 284), Skirmish at (155, 228); on the setup page the second row's player list
# at (486, 162) with "Demo AI" at (410, 201), its race list at (591, 162) with "South" at
# (530, 217), Start at (171, 363); the Game button at (490, 468), its items Load, Save, Options
# and End at x 471 and y 389, 405, 437 and 453; Yes of the end question at (283, 255). With the
# panels hidden the dialogs stand 40 counts lower than over the full interface. Each step waits
# on the trace line its result writes.
run_menu_window() {
  local root="$fixture/menu-window"
  mkdir -p "$root/config" "$root/out"
  demo_data --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  write_no_intro > "$root/config/user.reg"
  printf '%bQuitAfterFrames 20000\n' "$panelsHiddenAtStart" > "$root/data/autoexec.con"
  echo "== smoke run: the demo from the player menu through the game's menu to the statistics in its window"
  write_window_drive_start "^Front-end screen 0000" > "$root/drive.sh"
  cat >> "$root/drive.sh" <<'DRIVE'
# at COUNTS...: the pointer to the corner, then COUNTS away from it.
at() { xdotool mousemove_relative -- -3000 -3000; sleep 0.1; xdotool mousemove_relative -- "$1" "$2"; sleep 0.2; }
# awaited PATTERN [TENTHS] [TIMES]: true once the trace log has TIMES lines (1 when not given)
# matching it, within TENTHS tenths of a second (100 when not given).
awaited() {
  for _ in $(seq "${2:-100}"); do
    [ "$(cat "$trace"/out/*-Trace.txt 2>/dev/null | grep -c "$1")" -ge "${3:-1}" ] && return 0
    sleep 0.1
  done
  echo "no trace line $1"
  return 1
}
trace="$2"
at 155 284; xdotool click 1; sleep 0.3
xdotool type --delay 50 Anna; sleep 0.3
xdotool key Return
awaited "^Front-end screen 0001" || exit 1
sleep 0.5
at 155 228; xdotool click 1
awaited "^Front-end screen 0003" || exit 1
sleep 0.5
at 486 162; xdotool click 1; sleep 0.3; at 410 201; xdotool click 1; sleep 0.3
at 591 162; xdotool click 1; sleep 0.3; at 530 217; xdotool click 1; sleep 0.3
at 171 363; xdotool click 1
# A skirmish opens on the field without a briefing; South's declaration says the game runs.
awaited "has declared you an enemy" 600 || exit 1
sleep 0.5
menu() { at 490 468; xdotool click 1; sleep 0.3; at 471 "$1"; xdotool click 1; sleep 0.5; }
menu 405
xdotool key Return
awaited "^Game saved" || exit 1
menu 389
at 216 316; xdotool click 1
awaited "^Loaded " || exit 1
sleep 1
menu 437
# The Sound tab, then the music slider's knob dragged leftwards, then OK.
sleep 0.3
at 366 97; xdotool click 1; sleep 0.5
at 310 151; xdotool mousedown 1; sleep 0.2
for _ in 1 2 3 4 5 6; do xdotool mousemove_relative -- -15 0; sleep 0.1; done
xdotool mouseup 1
awaited "^Options: volume 1 at " || exit 1
at 368 354; xdotool click 1; sleep 0.5
shot
menu 453
sleep 0.5
at 283 255; xdotool click 1
awaited "^Front-end screen 0009" || exit 1
# The count-up runs for two seconds.
sleep 2.5
shot
# The person gave the game up: the box telling them so stands over the statistics, and Return
# closes it before Escape leaves them.
xdotool key Return; sleep 0.5
setupShown="$(grep -c "^Front-end screen 0003" "$trace"/out/*-Trace.txt)"
xdotool key Escape
awaited "^Front-end screen 0003" 100 $((setupShown + 1)) || exit 1
sleep 0.5
kill -s TERM "$game"
wait "$game"
DRIVE
  ORVANTA_AUDIO=sdl SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$root/mix.raw" run_duel_window "$root"
  # Each line after the one before it.
  local missing=""
  [ -n "$duelTrace" ] && missing="$(awk 'BEGIN {
      n = split("^Front-end screen 0000|^Front-end screen 0001|^Front-end screen 0003|has declared you an enemy|" \
                "^Game saved|^Loaded .*Skirmish.000000.sav|^Options: volume 1 at |^Front-end screen 0009|^Game mode 4|" \
                "^Front-end screen 0003", line, "|")
      next_line = 1
    }
    next_line <= n && $0 ~ line[next_line] { next_line++ }
    END { for (i = next_line; i <= n; i++) printf " [%s]", line[i] }' "$duelTrace")"
  [ -f "$root/out/Players/Anna/Skirmish/000000.sav" ] || missing="$missing [Players/Anna/Skirmish/000000.sav]"
  missing="$missing$(untranslated_texts)"
  heard_within "$root/mix.raw" 100000 || missing="$missing [sound in the mix]"
  passed_duel_window "$root" "menu window" "${missing:+missing$missing}" || return 1
  grep "^Game saved\|^Loaded \|^Options: volume 1\|^Game mode 4\|^Front-end screen" "$duelTrace"
}

# The interface bar's switches clicked by a real mouse in the game's window: at 1024 x 768 the bar
# lies along the bottom, the simple/advanced switch centred at (302, 745) and the cursor tooltip
# switch at (355, 745); the pointer goes there from the top left corner at 1.6 pixels a count. The
# trace must show both switches turned on.
run_bar_window() {
  local root="$fixture/bar-window"
  start_duel_window "$root" "" "the interface bar's switches in the game's window"
  cat >> "$root/drive.sh" <<'DRIVE'
xdotool mousemove_relative -- -3000 -3000; sleep 0.1
xdotool mousemove_relative -- 189 466; sleep 0.3
xdotool click 1; sleep 0.3
xdotool mousemove_relative -- 33 0; sleep 0.3
xdotool click 1; sleep 0.3
shot
timeout 5 sh -c 'until grep -qs "Interface bar: tooltips at the cursor 1" "$1"/out/*-Trace.txt; do sleep 0.1; done' \
  sh "$2" || true
kill -s TERM "$game"
wait "$game"
DRIVE
  run_duel_window "$root"
  local missing
  missing="$(missing_trace_lines "Interface bar: advanced commands 1" "Interface bar: tooltips at the cursor 1")"
  passed_duel_window "$root" "bar window" "${missing:+missing$missing}" || return 1
  grep "^Interface bar" "$duelTrace"
}

# Units selected and ordered with a real mouse in the game's window under Xvfb: the camera over
# the bridge, the edge scrolling off so the pointer may rest on the edge. Once both sides stand at
# the river, a click on North's first tank selects it, a double click the tanks in view, a click
# on South's tank across the river sends both to attack it, and a click on the ground behind them
# sends them there. The trace must list each selection and order, and screenshots of the
# selection marks and of the tanks at the place clicked must be written. The window holds the
# pointer in relative mode at 1.6 pixels a count.
# Its own start, not start_duel_window's: the camera is set once the duel has started, and the
# edge scrolling stays off.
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

run_selection_window() {
  local root="$fixture/selection-window"
  # Both sides reach the river by tick 70 whatever the machine's load: the game starts paused,
  # runs those ticks at once and only then goes on in time, and the drive waits for that. At 84
  # the fireballs of the first shells (tick 66 to 82) are out, and the next hit (117) comes after
  # the clicks, so that none stands over the tanks the drive clicks.
  prepare_river_duel "$root" 84
  echo "== smoke run: units selected and ordered in the game's window"
  write_window_drive_start "^PauseGame(0) -> 1" briefing > "$root/drive.sh"
  cat >> "$root/drive.sh" <<'DRIVE'
# From the top left corner to North's first tank at the river, at pixel (350, 340).
xdotool mousemove_relative -- -3000 -3000; sleep 0.1
xdotool mousemove_relative -- 219 212; sleep 0.1
xdotool click 1; sleep 0.3
xdotool click --repeat 2 --delay 80 1; sleep 0.3
shot
# South's tank across the river, at pixel (715, 340).
xdotool mousemove_relative -- 228 0; sleep 0.1
xdotool click 1; sleep 0.5
# The ground behind North's tanks, at pixel (200, 650).
xdotool mousemove_relative -- -322 194; sleep 0.1
xdotool click 1; sleep 4
shot
kill -s TERM "$game"
wait "$game"
DRIVE
  run_duel_window "$root"
  local missing
  missing="$(missing_trace_lines "Selected 1 objects" "Selected 2 objects" "Order 7 at [0-9]*, [0-9]* for 2 objects" \
    "Order 10 at [0-9]*, [0-9]* for 2 objects")"
  [ -s "$root/out/SShot001.bmp" ] || missing="$missing [the screenshot]"
  passed_duel_window "$root" "selection window" "${missing:+missing$missing}" || return 1
  grep "^Selected\|^Order" "$duelTrace" | sort | uniq -c
}

# The command panel in the game's real window: North's first tank clicked, Alt+P slides the
# object panel in above the bar with the tank's name, its lights picture and its text buttons;
# a screenshot of it. Its "Attack the ground" button clicked, then the ground: order 11 for the
# tank (a plain click on the ground would move it, order 7). No text shown is an untranslated key.
run_panel_window() {
  local root="$fixture/panel-window"
  prepare_river_duel "$root"
  echo "== smoke run: the command panel in the game's window"
  write_window_drive_start "Started Levels.DemoDuel.mis: 1" briefing > "$root/drive.sh"
  cat >> "$root/drive.sh" <<'DRIVE'
sleep 3
# North's first tank at the river, at pixel (350, 340).
xdotool mousemove_relative -- -3000 -3000; sleep 0.1
xdotool mousemove_relative -- 219 212; sleep 0.1
xdotool click 1; sleep 0.3
xdotool key alt+p; sleep 1.5
shot
# The panel's "Attack the ground" button, at pixel (830, 660); then the ground west of the
# river at (300, 560).
xdotool mousemove_relative -- 300 200; sleep 0.1
xdotool click 1; sleep 0.3
xdotool mousemove_relative -- -331 -63; sleep 0.1
xdotool click 1; sleep 0.5
kill -s TERM "$game"
wait "$game"
DRIVE
  run_duel_window "$root"
  local missing
  missing="$(missing_trace_lines "Selected 1 objects" "Order 11 at [0-9]*, [0-9]* for 1 objects")"
  [ -s "$root/out/SShot000.bmp" ] || missing="$missing [the screenshot]"
  missing="$missing$(untranslated_texts)"
  passed_duel_window "$root" "panel window" "${missing:+missing$missing}" || return 1
  grep "^Selected\|^Order" "$duelTrace" | sort | uniq -c
}

# The placement cursor in the game's real window: the view over North's construction unit, the
# unit clicked, W (the wall's key) and a click on the ground beside the house to the west start a
# wall line whose marks follow the pointer; a click further south orders the wall between the two
# cells. The trace must show the selection and the wall's order with both corners, and a
# screenshot of the marked line must be written.
run_placement_window() {
  local root="$fixture/placement-window"
  prepare_duel_at "$root" 33,47,30,0,40
  echo "== smoke run: a wall placed with the cursor in the game's window"
  write_window_drive_start "Started Levels.DemoDuel.mis: 1" briefing > "$root/drive.sh"
  cat >> "$root/drive.sh" <<'DRIVE'
# The construction unit at pixel (487, 340), then the cells at (428, 410) and (390, 640).
xdotool mousemove_relative -- -3000 -3000; sleep 0.1
xdotool mousemove_relative -- 304 212; sleep 0.1
xdotool click 1; sleep 0.3
xdotool key w; sleep 0.3
xdotool mousemove_relative -- -37 44; sleep 0.2
xdotool click 1; sleep 0.3
xdotool mousemove_relative -- -24 144; sleep 0.3
shot
xdotool click 1; sleep 1
kill -s TERM "$game"
wait "$game"
DRIVE
  run_duel_window "$root"
  local missing
  missing="$(missing_trace_lines "Selected 1 objects" "Order 31 from [0-9]*, [0-9]* to [0-9]*, [0-9]* for 1 objects")"
  [ -s "$root/out/SShot000.bmp" ] || missing="$missing [the screenshot]"
  passed_duel_window "$root" "placement window" "${missing:+missing$missing}" || return 1
  grep "^Selected\|^Order" "$duelTrace" | sort | uniq -c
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


# With names of this script's functions as arguments, only those run.
if [ $# -gt 0 ]; then
  for only in "$@"; do "$only"; done
  exit 0
fi
run_demo_window
run_front_end_window
run_window_controls
run_editor_window
run_camera_window
run_view_frames_window
run_minimap_window
run_bar_window
run_menu_window
run_selection_window
run_panel_window
run_placement_window
