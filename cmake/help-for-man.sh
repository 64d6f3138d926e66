#!/bin/sh
# Runs a program for help2man with its --help text in the GNU layout help2man reads:
# further usage lines as "  or:  PROG ...", and the lines indented under a command's
# first line joined to its paragraph, which a blank line starts (help2man would set
# the lines apart as indented text).
prog=$1
shift
name=$(basename "$prog")
"$prog" "$@" | sed -E "s/^ {2,}(or: +)?($name( |\$))/  or:  \\2/; s/^([a-z]+ {2,})/\\n\\1/; s/^ {9,}//"
