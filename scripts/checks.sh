# Sourced by the Windows test scripts: `check NAME COMMAND...` runs COMMAND, prints
# "ok   NAME" or "FAIL NAME", and a failure sets fail=1 for the script's exit status.
fail=0
check() {
  local name=$1
  shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; fail=1; fi
}
