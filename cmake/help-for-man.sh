#!/bin/sh
# Runs a program for help2man with its --help text in the GNU layout help2man reads:
# each further usage line as "  or:  PROG ...", with the lines that continue it joined
# to it; and a command's paragraph (a line starting with a command the usage names, and
# the lines indented under it) as one paragraph of its own (help2man would set the
# indented lines apart).
prog=$1
shift
"$prog" "$@" | awk -v name="$(basename "$prog")" '
  function flush() {
    if (held == "") return
    print held
    n = split(held, w, " ")  # the word after the name is a command, when it is one
    for (i = 1; i < n; ++i) if (w[i] == name && w[i + 1] ~ /^[a-z]+$/) cmds[w[i + 1]] = 1
    held = ""
  }
  usage && /^$/ { flush(); usage = 0; print; next }
  usage && NR == 1 { held = $0; next }
  usage && $0 ~ ("^ +(or: +)?" name "( |$)") { flush(); sub(/^ +(or: +)?/, "  or:  "); held = $0; next }
  usage && /^[ \t]/ { sub(/^[ \t]+/, " "); held = held $0; next }
  usage { flush(); usage = 0 }
  /^Options:$/ { opts = 1 }
  opts && /^$/ { opts = 0 }
  opts { print; next }
  /^[a-z]+ / && ($1 in cmds) { print "" }
  { sub(/^         +/, ""); print }
  END { flush() }
' usage=1
