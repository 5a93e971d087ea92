# Runs CI's steps one by one and keeps what each cost: wall time, the CPU time (user + system) of
# everything it started, and the peak disk the checkout (its build trees, corpora and logs) took
# while it ran, sampled every few seconds. The table is printed when the shell exits, also after
# a failed step, so a red run still shows where its time went.
ci_step_names=()
ci_step_figures=()
ci_disk_peak_kb=0

# The checkout's size in kilobytes.
ci_disk_used_kb() {
  du -sk . 2>/dev/null | cut -f1
}

# ci_step NAME COMMAND...: runs the command; a failure ends the run with its status.
ci_step() {
  local name="$1"
  shift
  local figures peak status=0
  figures="$(mktemp)"
  peak="$(mktemp)"
  ci_disk_used_kb > "$peak"
  (
    most="$(cat "$peak")"
    while sleep 5; do
      used="$(ci_disk_used_kb)"
      [ -n "$used" ] && [ "$used" -gt "$most" ] && { most="$used"; echo "$most" > "$peak"; }
    done
  ) &
  local sampler=$!
  echo "==== $name"
  local TIMEFORMAT='%R %U %S'
  { time "$@" 2>&3; } 3>&2 2>"$figures" || status=$?
  kill "$sampler" 2>/dev/null || true
  wait "$sampler" 2>/dev/null || true
  local used most
  used="$(ci_disk_used_kb)"
  used="${used:-0}"
  most="$(cat "$peak")"
  [ "$used" -gt "$most" ] && most="$used"
  [ "$most" -gt "$ci_disk_peak_kb" ] && ci_disk_peak_kb="$most"
  ci_step_names+=("$name")
  ci_step_figures+=("$(tail -n 1 "$figures") $status $most")
  rm -f "$figures" "$peak"
  return "$status"
}

# ci_drop_tree FOLDER...: a build tree no later step reads is removed, in CI only (a developer's
# own run keeps their trees), so that the run's disk holds one large tree at a time.
ci_drop_tree() {
  [ "${CI:-}" = true ] || return 0
  local tree
  for tree in "$@"; do
    echo "==== removing $tree ($(du -sh "$tree" 2>/dev/null | cut -f1))"
    rm -rf "$tree"
  done
}

ci_print_costs() {
  [ ${#ci_step_names[@]} -gt 0 ] || return 0
  local i
  for i in "${!ci_step_names[@]}"; do
    printf '%s\t%s\n' "${ci_step_names[$i]}" "${ci_step_figures[$i]}"
  done | awk -F'\t' -v cores="$(nproc)" -v peak="$ci_disk_peak_kb" '
    BEGIN { print ""; print "CI cost on " cores " cores"
            printf "%-30s %9s %9s %9s %7s\n", "step", "wall min", "CPU min", "disk GB", "status" }
    { split($2, f, " "); cpu = f[2] + f[3]; wall += f[1]; total += cpu
      printf "%-30s %9.2f %9.2f %9.1f %7s\n", $1, f[1] / 60, cpu / 60, f[5] / 1048576, f[4] }
    END { printf "%-30s %9.2f %9.2f %9.1f\n", "total (disk: the peak)", wall / 60, total / 60, peak / 1048576 }'
}
trap ci_print_costs EXIT
