#!/usr/bin/env bash
# Two copies of the demo game, each in its own window under a private Xvfb and driven by
# xdotool through the multiplayer screens: Ann hosts "Game:2300" from the provider page's
# listen row and the session page, Bob types 127.0.0.1:2300 on his provider page and joins;
# each sends one chat line, which must show in the other's room. With the mode "start", the
# game follows: Ann picks the demo's skirmish for four, Bob presses Ready and Ann Start; both
# rooms count 5 to 1 and start the session, both copies play it, logging the game's hash each
# tick, and quit after tick 1,000 with equal logs. Both copies and both Xvfb servers are ended
# by their process ids.
#
# Usage: run-multiplayer-smoke.sh GAME DEMO_TOOL WORK_FOLDER [chat|start]
# Pointer moves are in the screens' dialog units: at 1024 x 768 one mouse count is 1.6 pixels,
# as the front end's 640-unit grid is drawn 1.6 times as large.
set -u
game="$1"
demoTool="$2"
work="$3"
mode="${4:-chat}"
# The start's copies run at a port of their own, so that they meet nobody else's room.
port=2300
[ "$mode" = start ] && port=$(( 2400 + $$ % 500 ))
quitTick=1000
status=1
pids=()

# The games before their X servers: a game whose display goes first is ended by Xlib's exit,
# whose static destructors may wait on the game's own threads for ever.
cleanup() {
  local i
  for (( i = ${#pids[@]} - 1; i >= 0; i-- )); do
    kill -s TERM "${pids[$i]}" 2> /dev/null
    wait "${pids[$i]}" 2> /dev/null
  done
}
trap cleanup EXIT

# copy NAME DISPLAY: the demo data, settings without the intro, a private Xvfb on DISPLAY.
start_copy() {
  local name="$1" display="$2" root="$work/$1"
  mkdir -p "$root/config" "$root/out"
  "$demoTool" ${ORVANTA_DEMO_COPY:+--copy-of "$ORVANTA_DEMO_COPY"} --settings "$root/config" --output-dir "$root/out" \
    "$root/data" > /dev/null
  cat > "$root/config/user.reg" <<'REG'
REGEDIT4

[Software\Carrowmede\Kestrelbane\BaseGame\Intro]
"ShowOnStart"=dword:00000000

[Software\Carrowmede\Kestrelbane\BaseGame\Graphics\Textures]
"ManualAdjust"=dword:00000001
REG
  # The game's hash each tick, the logic ten times as fast, and the end after the last tick.
  [ "$mode" = start ] && printf 'LogicClockScale 10\nHashLog hash.txt\nQuitAtTick %d\n' "$quitTick" \
    > "$root/data/autoexec.con"
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp > "$root/xvfb.txt" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  DISPLAY=":$display" ORVANTA_CONFIG_DIR="$root/config" ORVANTA_VIDEO=sdl ORVANTA_NET_BIND=127.0.0.1 \
    "$game" > "$root/output.txt" 2>&1 &
  pids+=($!)
}

trace_of() { ls "$work/$1"/out/*-Trace.txt 2> /dev/null | head -n 1; }

# wait_trace NAME PATTERN [TENTHS]
wait_trace() {
  for _ in $(seq "${3:-200}"); do
    grep -qs "$2" "$work/$1"/out/*-Trace.txt && return 0
    sleep 0.1
  done
  echo "$1: no trace line '$2'"
  return 1
}

# on NAME XDOTOOL-ARGS...: xdotool on the copy's display.
on() {
  local display
  display="$(cat "$work/$1/display")"
  shift
  DISPLAY=":$display" xdotool "$@"
}

# click NAME X Y: a left click at the dialog-unit position from the top left corner.
click() {
  on "$1" mousemove_relative -- -2000 -2000; sleep 0.2
  on "$1" mousemove_relative -- "$2" "$3"; sleep 0.2
  on "$1" click 1; sleep 0.3
}

# shot NAME: the copy's screen as it is now, kept beside its trace for a failed run.
shot() {
  DISPLAY=":$(cat "$work/$1/display")" xwd -root -silent > "$work/$1/${2:-screen}.xwd" 2> /dev/null
}

type_text() { on "$1" type --delay 40 "$2"; sleep 0.3; }

# retry NAME PATTERN COMMAND...: runs the command until the trace shows the pattern, at most
# five times; a loaded machine may drop the first input of a screen that is still settling.
retry() {
  local name="$1" pattern="$2"
  shift 2
  for _ in 1 2 3 4 5; do
    "$@"
    wait_trace "$name" "$pattern" 30 > /dev/null && return 0
  done
  echo "$name: no trace line '$pattern'"
  return 1
}

enter_name() {
  click "$1" 155 284
  type_text "$1" "$2"
  on "$1" key Return
}

# The player menu: the name typed and Return; the main menu's Multiplayer; the TCP/IP row.
to_provider_page() {
  local name="$1"
  wait_trace "$name" "^Front-end screen 0000" 600 || return 1
  on "$name" search --sync --name '^Orvanta$' windowfocus --sync > /dev/null
  sleep 2
  retry "$name" "^Front-end screen 0001" enter_name "$name" "$2" || return 1
  sleep 1
  retry "$name" "^Front-end screen ff04" click "$name" 174 307 || return 1
  sleep 1
  click "$name" 155 104
}

initialize() {
  click "$1" 155 104
  click "$1" 174 347
}

create_game() {
  click "$1" 155 284
  type_text "$1" "Game:$port"
  click "$1" 360 284
}

# chat NAME TEXT: typed into the room's chat input and sent with Return.
chat() {
  click "$1" 145 353
  type_text "$1" "$2"
  on "$1" key Return
}

run() {
  local base=$(( ($$ % 200) + 300 ))
  start_copy host "$base"
  echo "$base" > "$work/host/display"
  start_copy join "$((base + 1))"
  echo "$((base + 1))" > "$work/join/display"

  to_provider_page host Ann || return 1
  retry host "^Front-end screen ff05" initialize host || return 1
  sleep 1
  retry host "^Front-end screen ff06" create_game host || return 1

  to_provider_page join Bob || return 1
  # A click in the address field drops its list down and a second one closes it, leaving the
  # field with the keys.
  click join 155 213
  click join 155 213
  on join key End
  for _ in $(seq 24); do on join key BackSpace; done
  type_text join "127.0.0.1:$port"
  shot join address
  click join 174 347
  wait_trace join "^Front-end screen ff07" 200 || return 1
  sleep 1

  chat host "hello from Ann"
  wait_trace join "^Room chat shown: Ann : hello from Ann" || return 1
  chat join "50%d %s"
  wait_trace host "^Room chat shown: Bob : 50%d %s" || return 1
  shot host room
  shot join room
  [ "$mode" = start ] || return 0

  # The map list's second row, "Skirmish for four"; then Bob's Ready and Ann's Start,
  # which share their place. Start is enabled once Bob's ready bit has reached Ann.
  click host 390 126
  sleep 1
  click join 225 429
  sleep 1
  shot host ready
  retry host "^Room countdown shown: 5" click host 225 429 || return 1
  for name in host join; do
    wait_trace "$name" "^Network game started from the room: 1" 300 || return 1
  done
  sleep 2
  shot host game
  shot join game
  # Each copy quits by itself a little after the last tick it was told.
  for name in host join; do
    wait_trace "$name" "^Quit after tick " 1800 || return 1
  done
  # And ends: its shutdown is over before its X server goes.
  for name in host join; do
    wait_trace "$name" "^Shutdown complete" 600 || return 1
  done
  # The five steps and the start's line, in order, on each.
  for name in host join; do
    local shown
    shown="$(grep "^Room countdown shown: " "$(trace_of "$name")" | cut -d' ' -f4- | tr -d '\r' | tr '\n' '|')"
    case "$shown" in
      "5|4|3|2|1|"?*"|") ;;
      *) echo "$name: the countdown showed '$shown'"; return 1 ;;
    esac
  done
  head -n "$quitTick" "$work/host/out/hash.txt" > "$work/host/hashes.txt"
  head -n "$quitTick" "$work/join/out/hash.txt" > "$work/join/hashes.txt"
  if [ "$(wc -l < "$work/host/hashes.txt")" -ne "$quitTick" ] || ! cmp -s "$work/host/hashes.txt" "$work/join/hashes.txt"; then
    echo "the hash logs differ or are short: host $(wc -l < "$work/host/hashes.txt") lines, join $(wc -l < "$work/join/hashes.txt")"
    diff "$work/host/hashes.txt" "$work/join/hashes.txt" | head -5
    return 1
  fi
  return 0
}

if run; then
  status=0
  echo "two copies: Ann hosted, Bob joined on 127.0.0.1:$port, and each saw the other's chat line"
  [ "$mode" = start ] && echo "both counted down, started the skirmish and logged equal hashes for $quitTick ticks"
else
  for name in host join; do
    shot "$name"
    echo "== $name: its screen in $work/$name/screen.xwd"
    cat "$work/$name/output.txt" 2> /dev/null | tail -20
    trace="$(trace_of "$name")"
    [ -n "$trace" ] && grep "Front-end screen\|Room chat\|Room countdown\|Network\|session\|Game mode" "$trace" | tail -20
  done
fi
exit $status
