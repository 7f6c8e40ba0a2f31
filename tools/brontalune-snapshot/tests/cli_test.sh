#!/bin/sh
# The snapshot tool's command line: a snapshot is a PNG of the zoomed size;
# --help prints the usage; every bad argument exits with status 2, names the
# argument on its first line, follows it with the usage and leaves no file
# behind.
snap="$1"
dir="$2"
rm -rf "$dir" && mkdir -p "$dir" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

size() { od -A n -t u1 -j 16 -N 8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 "x" $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'; }

"$snap" -o "$dir/one.png" || fail "default snapshot"
[ "$(size "$dir/one.png")" = 1120x570 ] || fail "size $(size "$dir/one.png")"
"$snap" --zoom 2 --page fx=2 --page osc=1 --set "Volume=-6 dB" --set "Limiter=On" -o "$dir/two.png" ||
  fail "zoomed snapshot"
[ "$(size "$dir/two.png")" = 2240x1140 ] || fail "zoomed size $(size "$dir/two.png")"
"$snap" --page 0=3 -o "$dir/three.png" || fail "page group by index"
"$snap" --notes 48,55,60 -o "$dir/notes.png" || fail "snapshot with notes"
[ "$(size "$dir/notes.png")" = 1120x570 ] || fail "notes size $(size "$dir/notes.png")"
cmp -s "$dir/one.png" "$dir/notes.png" && fail "notes changed nothing"
"$snap" --open browser -o "$dir/browser.png" || fail "snapshot with the browser open"
cmp -s "$dir/one.png" "$dir/browser.png" && fail "the browser changed nothing"

# --help: the usage on standard output, status 0.
usage=$("$snap" --help 2>"$dir/help.err")
[ $? -eq 0 ] || fail "--help status"
echo "$usage" | head -n 1 | grep -q "^usage: brontalune-" || fail "--help: $usage"
[ ! -s "$dir/help.err" ] || fail "--help wrote to standard error"

bad() {
  want="$1"
  shift
  rm -f "$dir/bad.png"
  msg=$("$snap" "$@" -o "$dir/bad.png" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "status $status for $*"
  [ ! -e "$dir/bad.png" ] || fail "file left behind for $*"
  first=$(echo "$msg" | head -n 1)
  echo "$first" | grep -qF -- "$want" || fail "first line for $* lacks $want: $first"
  [ "$(echo "$msg" | sed -n 2p)" = "$(echo "$usage" | head -n 1)" ] || fail "no usage after the message for $*: $msg"
}
bad '"0"' --zoom 0
bad '"big"' --zoom big
bad '"nan"' --zoom nan
bad '"fx=4"' --page fx=4
bad '"lfo"' --page lfo=0
bad '"osc"' --page osc
bad '"Osc 9 Level"' --set "Osc 9 Level=1"
bad '"loud"' --set "Volume=loud"
bad '"128"' --notes 60,128
bad '"x"' --notes x
bad '"menu"' --open menu
bad '""' --notes 60,
bad '"--bogus"' --bogus
msg=$("$snap" 2>&1 >/dev/null)
[ $? -eq 2 ] || fail "no output status"
echo "$msg" | grep -qF -- "-o" || fail "no output message: $msg"
msg=$("$snap" -o "$dir/no/such/dir/x.png" 2>&1 >/dev/null)
[ $? -eq 2 ] || fail "unwritable output status"
echo "$msg" | grep -qF "x.png" || fail "unwritable output message: $msg"
exit $failed
