# Runs CI's steps one by one and keeps what each cost: wall time and the CPU time (user +
# system) of everything it started. The table is printed when the shell exits, also after a
# failed step, so a red run still shows where its time went.
ci_step_names=()
ci_step_figures=()

# ci_step NAME COMMAND...: runs the command; a failure ends the run with its status.
ci_step() {
  local name="$1"
  shift
  local figures status=0
  figures="$(mktemp)"
  echo "==== $name"
  local TIMEFORMAT='%R %U %S'
  { time "$@" 2>&3; } 3>&2 2>"$figures" || status=$?
  ci_step_names+=("$name")
  ci_step_figures+=("$(tail -n 1 "$figures") $status")
  rm -f "$figures"
  return "$status"
}

ci_print_costs() {
  [ ${#ci_step_names[@]} -gt 0 ] || return 0
  local i
  for i in "${!ci_step_names[@]}"; do
    printf '%s\t%s\n' "${ci_step_names[$i]}" "${ci_step_figures[$i]}"
  done | awk -F'\t' -v cores="$(nproc)" '
    BEGIN { print ""; print "CI cost on " cores " cores"
            printf "%-30s %9s %9s %7s\n", "step", "wall min", "CPU min", "status" }
    { split($2, f, " "); cpu = f[2] + f[3]; wall += f[1]; total += cpu
      printf "%-30s %9.2f %9.2f %7s\n", $1, f[1] / 60, cpu / 60, f[4] }
    END { printf "%-30s %9.2f %9.2f\n", "total", wall / 60, total / 60 }'
}
trap ci_print_costs EXIT
