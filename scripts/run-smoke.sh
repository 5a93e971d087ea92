#!/usr/bin/env bash
# Runs the game once headless and once under the SDL2 back end on a virtual X display, each
# with a fixture installation whose console script quits after a few frames; checks the exit
# status, the trace log, the graphics settings the first run writes and the device made on them
# (null headless, GL under SDL2) with the first frame's clear read back. Then a session on the fixture mission, and the demo mission played
# from the demo data set, headless twice and under the SDL2 back end once, whose saves must
# equal each other; the demo mission heard through SDL2's disk audio driver, panned and not
# silent; the demo mission in the real window under Xvfb, whose pixels must show a
# picture; the demo mission ended by each termination signal, headless and under SDL2, and
# under SDL2 by the close a window manager sends its window. Last,
# level_view's window under Xvfb, driven by real key presses, and ui_view in the demo skin set,
# driven by a real mouse and keyboard: a dialog's OK clicked, a mnemonic, a message box's default
# button, a sliding panel, and a list box and a track bar scrolled, selected and dragged. And the
# demo mission's camera in its window, turned, zoomed and scrolled by a real mouse and keys,
# with a screenshot of each step, and its secondary views swapped by the view frame's button;
# and North's tanks selected and sent to move and attack by a real mouse in that window.
# ORVANTA_GAME names a game binary to run instead of building one, ORVANTA_FIXTURE_TOOL and
# ORVANTA_DEMO_TOOL the data tools, ORVANTA_LEVEL_VIEW the level viewer, ORVANTA_UI_VIEW the
# interface viewer.
EXTRA_PACKAGES="xvfb xauth xdotool x11-apps python3-xlib"
source "$(dirname "$0")/common.sh"
install_missing_packages
game="${ORVANTA_GAME:-}"
fixtureTool="${ORVANTA_FIXTURE_TOOL:-}"
demoTool="${ORVANTA_DEMO_TOOL:-}"
levelView="${ORVANTA_LEVEL_VIEW:-}"
uiView="${ORVANTA_UI_VIEW:-}"
soundProbe="${ORVANTA_SOUND_PROBE:-}"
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
sources="$PWD"

fixture="$(mktemp -d /tmp/orvanta_smoke_XXXXXX)"
trap 'rm -rf "$fixture"' EXIT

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
REG
}

# The start of a script that drives the game's window: it starts the game ($1 of the script),
# waits until the trace log ($2/out) has a line matching PATTERN and gives the window the focus.
write_window_drive_start() {
  local pattern="$1"
  cat <<DRIVE
ORVANTA_VIDEO=sdl "\$1" > "\$2/output.txt" 2>&1 &
game=\$!
for _ in \$(seq 600); do
  grep -qs "$pattern" "\$2"/out/*-Trace.txt && break
  sleep 0.1
done
xdotool search --sync --name '^Orvanta\$' windowfocus --sync > /dev/null
sleep 0.5
DRIVE
}

# User settings that skip the demo data's intro.
write_no_intro() {
  cat <<'REG'
REGEDIT4

[Software\Carrowmede\Kestrelbane\BaseGame\Intro]
"ShowOnStart"=dword:00000000
REG
}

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
  "$demoTool" --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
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

# The demo mission in the game's real window under Xvfb: the window, found by the title the
# language table gives it, is read back from the X server (xwd) while the mission runs, until a
# dump holds at least 64 distinct colours and no colour covers more than 90% of it; a black or
# blank window with only the cursor on it never does.
run_demo_window() {
  local root="$fixture/demo-window"
  mkdir -p "$root/config" "$root/out"
  "$demoTool" --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  printf 'StartGame DemoDuel\nQuitAfterFrames 2000\n' > "$root/data/autoexec.con"
  echo "== smoke run: demo mission in its window"
  cat > "$root/drive.sh" <<'DRIVE'
ORVANTA_VIDEO=sdl "$1" > "$2/output.txt" 2>&1 &
game=$!
timeout 60 xdotool search --sync --name '^Orvanta$' > /dev/null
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
wait "$game"
DRIVE
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" timeout 240 xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$root/drive.sh" "$game" "$root" "$PWD/scripts/window-colours.py" || status=$?
  local colours=0 share=100 trace
  [ -f "$root/colours.txt" ] && read -r colours share < "$root/colours.txt"
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$trace" ] || ! grep -q "Started Levels.DemoDuel.mis: 1" "$trace" \
      || ! grep -q "^Graphics device: gl, " "$trace" || [ "$colours" -lt 64 ] || [ "$share" -gt 90 ]; then
    echo "smoke run demo mission in its window failed (exit $status, $colours colours, one of them on $share%)"
    cat "$root/output.txt"
    [ -n "$trace" ] && cat "$trace"
    return 1
  fi
  echo "the window showed $colours distinct colours, the commonest on $share% of it"
}

# The game without a mission in its real window under Xvfb: the front end shows its dialog in
# the demo skins; Return, typed by xdotool, presses the default OK, which the trace must show.
run_front_end_window() {
  local root="$fixture/front-end"
  mkdir -p "$root/config" "$root/out"
  "$demoTool" --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  printf 'QuitAfterFrames 3000\n' > "$root/data/autoexec.con"
  echo "== smoke run: front-end dialog in the game's window"
  write_window_drive_start "^Game mode 4" > "$root/drive.sh"
  cat >> "$root/drive.sh" <<'DRIVE'
xdotool key Return
for _ in $(seq 100); do
  grep -qs "Front-end dialog: button" "$2"/out/*-Trace.txt && break
  sleep 0.1
done
kill -s TERM "$game"
wait "$game"
DRIVE
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" timeout 120 xvfb-run -a bash "$root/drive.sh" "$game" "$root" || status=$?
  local trace
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$trace" ] || ! grep -q "Front-end dialog: button 1" "$trace"; then
    echo "smoke run front-end dialog failed (exit $status)"
    cat "$root/output.txt"
    [ -n "$trace" ] && cat "$trace"
    return 1
  fi
  grep "Front-end dialog" "$trace"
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
  "$demoTool" --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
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

# The demo duel in the game's real window under Xvfb: ROOT gets the demo data, the intro-less
# settings and a console script of LINES (then the duel's start), and ROOT/drive.sh the start of
# a window drive that waits for the duel, takes a screenshot and pushes the pointer against the
# left edge; the caller appends its steps.
start_duel_window() {
  local root="$1" lines="$2" title="$3"
  mkdir -p "$root/config" "$root/out"
  "$demoTool" --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  write_no_intro > "$root/config/user.reg"
  printf '%bStartGame DemoDuel\nQuitAfterFrames 20000\n' "$lines" > "$root/data/autoexec.con"
  echo "== smoke run: $title"
  write_window_drive_start "Started Levels.DemoDuel.mis: 1" > "$root/drive.sh"
  cat >> "$root/drive.sh" <<'DRIVE'
shot() { xdotool key Print; sleep 0.3; }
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

# The camera of the demo mission in the game's real window under Xvfb, driven by xdotool: Print
# Screen writes SShot000.bmp onwards and the trace line of the view's camera at each, between
# them the pointer pushed against the left edge for more than 30 frames, Page Up held, a
# right-drag, the left arrow held and the wheel turned towards the player. The view must have
# moved left, zoomed out, turned, scrolled by the key and zoomed in again.
run_camera_window() {
  local root="$fixture/camera-window"
  start_duel_window "$root" "" "the camera in the game's window"
  cat >> "$root/drive.sh" <<'DRIVE'
# 320 counts from the edge come back to the middle.
xdotool mousemove_relative -- 320 0; sleep 0.3
shot
xdotool keydown Prior; sleep 0.5; xdotool keyup Prior; sleep 0.2
shot
xdotool mousedown 3
for _ in 1 2 3 4 5 6; do xdotool mousemove_relative -- 10 0; sleep 0.05; done
xdotool mouseup 3; sleep 0.2
shot
xdotool keydown Left; sleep 0.8; xdotool keyup Left; sleep 0.5
shot
xdotool click 5; xdotool click 5; sleep 0.3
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
      if (!(d[3] > d[2])) print "Page Up did not zoom out"
      if (yaw[4] == yaw[3]) print "the right-drag did not turn the view"
      if (x[5] == x[4] && y[5] == y[4]) print "the left arrow did not scroll"
      if (!(d[6] < d[5])) print "the wheel did not zoom in"
    }' "$duelTrace")"
  if [ "$duelStatus" -ne 0 ] || [ -z "$duelTrace" ] || [ -n "$verdict" ] || [ ! -s "$root/out/SShot005.bmp" ]; then
    fail_duel_window "$root" "camera window" "$verdict"
    return 1
  fi
  grep "^Screenshot" "$duelTrace"
}

# The secondary views in the game's window: the main view scrolled left, then the column
# divider's upper button clicked by a real mouse swaps the main view with view 1 (still over the
# level's centre), and a second click swaps them back; a screenshot of each step.
run_view_frames_window() {
  local root="$fixture/view-frames-window"
  start_duel_window "$root" 'ShowSecondaryViews 1\n' "the view frames' swap button in the game's window"
  cat >> "$root/drive.sh" <<'DRIVE'
# At 1024 x 768 one count is 1.6 pixels: from the left edge to the upper swap button, centred
# at (682, 192) on the column divider.
xdotool mousemove_relative -- 426 -120; sleep 0.3
shot
xdotool click 1; sleep 0.3
shot
xdotool click 1; sleep 0.3
shot
kill -s TERM "$game"
wait "$game"
DRIVE
  run_duel_window "$root"
  local verdict=""
  [ -n "$duelTrace" ] && verdict="$(awk -F'[ ,]+' '/^Screenshot 1: view 0 at / { n++; x[n] = $6 }
    END {
      if (n != 4) { print "screenshots " n; exit }
      if (!(x[2] < x[1] - 1)) print "the left edge did not move the main view"
      if (x[3] == x[2]) print "the swap button did not bring view 1 into the main view"
      if (x[4] != x[2]) print "the second click did not swap the views back"
    }' "$duelTrace")"
  if [ "$duelStatus" -ne 0 ] || [ -z "$duelTrace" ] || [ -n "$verdict" ]; then
    fail_duel_window "$root" "view frames window" "$verdict"
    return 1
  fi
  grep "^Screenshot" "$duelTrace"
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
run_selection_window() {
  local root="$fixture/selection-window"
  mkdir -p "$root/config" "$root/out"
  "$demoTool" --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  write_no_intro > "$root/config/user.reg"
  printf 'StartGame DemoDuel\nMouseScroll 0\nSetCamera 44.5,45.5,40,0,40\nQuitAfterFrames 40000\n' \
    > "$root/data/autoexec.con"
  echo "== smoke run: units selected and ordered in the game's window"
  write_window_drive_start "Started Levels.DemoDuel.mis: 1" > "$root/drive.sh"
  cat >> "$root/drive.sh" <<'DRIVE'
shot() { xdotool key Print; sleep 0.3; }
sleep 3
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
  local missing=""
  for line in "Selected 1 objects" "Selected 2 objects" "Order 7 at [0-9]*, [0-9]* for 2 objects" \
      "Order 10 at [0-9]*, [0-9]* for 2 objects"; do
    [ -n "$duelTrace" ] && grep -q "^$line" "$duelTrace" || missing="$missing [$line]"
  done
  [ -s "$root/out/SShot001.bmp" ] || missing="$missing [the screenshot]"
  if [ "$duelStatus" -ne 0 ] || [ -z "$duelTrace" ] || [ -n "$missing" ]; then
    fail_duel_window "$root" "selection window" "missing$missing"
    return 1
  fi
  grep "^Selected\|^Order" "$duelTrace" | sort | uniq -c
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
# EXPECTED, close with its dialog and leave its last picture. The pointer starts at the view's middle, and
# the viewer holds it in relative mode, so a mouse moves by relative motion.
run_ui_view() {
  local label="$1" actions="$2" expected="$3"
  shift 3
  local root="$fixture/ui-view-$label"
  mkdir -p "$root/config"
  echo "== smoke run: ui_view $label"
  "$demoTool" --settings "$root/config" "$root/data" > /dev/null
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
  "$demoTool" "$root/data" > /dev/null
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
# no other demo sound makes, stands far above its neighbours in nearly every half-second.
run_demo_sound() {
  local root="$fixture/demo-sound"
  mkdir -p "$root/config" "$root/out"
  "$demoTool" --settings "$root/config" --output-dir "$root/out" "$root/data" > /dev/null
  write_no_intro > "$root/config/user.reg"
  printf 'StartGame DemoDuel\nQuitAfterFrames 800\n' > "$root/data/autoexec.con"
  echo "== smoke run: demo mission heard"
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" ORVANTA_VIDEO=headless ORVANTA_AUDIO=sdl SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$root/mix.raw" timeout 120 "$game" > "$root/output.txt" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || [ ! -s "$root/mix.raw" ] || ! python3 - "$root/mix.raw" <<'PY'
import math, struct, sys
data = open(sys.argv[1], "rb").read()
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
for start in range(0, len(samples) - window + 1, window):
    part = samples[start : start + window : 2]
    pad = power(part, 261.63)
    around = (power(part, 231.63) + power(part, 291.63)) / 2
    halves.append(10 * math.log10(pad / around) >= 20)
if not any(halves[:2]):
    sys.exit("no music in the mission's first second")
if sum(halves) < 0.8 * len(halves):
    sys.exit("music in only %d of %d half-seconds" % (sum(halves), len(halves)))
print("music in %d of %d half-seconds" % (sum(halves), len(halves)))
PY
  then
    echo "smoke run demo mission heard failed (exit $status)"
    cat "$root/output.txt"
    cat "$root"/out/*-Trace.txt 2>/dev/null
    return 1
  fi
}

run_without_data
run_sound_probe
run_demo_sound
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
demo_session demo-headless headless
demo_session demo-again headless
demo_session demo-sdl sdl xvfb-run -a
run_demo_window
run_front_end_window
run_camera_window
run_view_frames_window
run_selection_window
signals_in_game signals-headless headless "TERM INT HUP"
signals_in_game signals-sdl sdl "TERM INT HUP CLOSE" xvfb-run -a
for save in first last; do
  for other in demo-again demo-sdl; do
    if ! cmp "$fixture/demo-headless/out/Save/$save.sav" "$fixture/$other/out/Save/$save.sav"; then
      echo "smoke run demo mission: $save.sav of $other differs from the first run's"
      exit 1
    fi
  done
done
echo "demo saves equal across runs: $(stat -c %s "$fixture/demo-headless/out/Save/last.sav") bytes"
