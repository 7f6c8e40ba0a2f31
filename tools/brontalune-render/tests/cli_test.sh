#!/bin/sh
# The renderer's command line: a short render writes a float WAV of the
# expected size and prints its levels; --help prints the usage; every bad
# argument exits with status 2, names the argument on its first line, follows
# it with the usage and leaves no file behind.
render="$1"
dir="$2"
rm -rf "$dir" && mkdir -p "$dir" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

out="$dir/ok.wav"
line=$("$render" --rate 24000 --block 100 --set "Volume=-6 dB" --set "Width=2" --set "Limiter=On" \
  --note 60:0.8:0:0.1 --note 67:1:0.05:0.1 -o "$out") || fail "render failed"
echo "$line" | grep -Eq '^peak -?[0-9]+\.[0-9] -?[0-9]+\.[0-9], rms -?[0-9]+\.[0-9] -?[0-9]+\.[0-9]$' ||
  fail "levels line: $line"
# 0.15 s of notes plus 2 s at 24 kHz: 51600 frames of 8 bytes after a 56-byte header.
size=$(wc -c <"$out")
[ "$size" -eq $((56 + 51600 * 8)) ] || fail "file size $size"
[ "$(od -A n -c -N 4 "$out" | tr -d ' ')" = RIFF ] || fail "no RIFF"
head=$(od -A n -t x1 -j 8 -N 28 "$out" | tr -d ' \n')
# WAVEfmt , 16, format 3 (float), 2 channels, 24000 Hz, 192000 bytes/s, 8, 32 bits
[ "$head" = 57415645666d74201000000003000200c05d000000ee020008002000 ] || fail "header $head"

preset="$dir/p.preset"
printf '# quillframe preset\nname = Quiet\np61 = -40\n' >"$preset"
quiet=$("$render" --seconds 0.5 --preset "$preset" --note 60:1:0:0.4 -o "$dir/quiet.wav") || fail "preset render"
loud=$("$render" --seconds 0.5 --preset "$preset" --set Volume=0 --note 60:1:0:0.4 -o "$dir/loud.wav") || fail "set after preset"
[ "$quiet" != "$loud" ] || fail "--set did not override the preset"

# A factory preset by its name and by its readable source give the same render.
src="$(dirname "$0")/../../../brontalune/presets/Pad/Warm Pad.txt"
by_name=$("$render" --seconds 0.3 --preset "Pad/Warm Pad" --note 60:1:0:0.2 -o "$dir/name.wav") || fail "factory name"
by_source=$("$render" --seconds 0.3 --preset "$src" --note 60:1:0:0.2 -o "$dir/source.wav") || fail "preset source"
cmp -s "$dir/name.wav" "$dir/source.wav" || fail "factory name and source differ"
[ "$by_name" != "$quiet" ] || fail "the factory preset was not applied"

# A note of no length, or one that ends before its start tick, is heard and
# released: the end of the render is silent again.
for note in 60:1:0:0 60:1:0.0002:0.0006; do
  line=$("$render" --seconds 1.5 --set "Reverb On=Off" --note "$note" -o "$dir/short.wav") || fail "render $note"
  case "$line" in "peak -inf"*) fail "$note is not heard: $line" ;; esac
  last=$(od -A n -t f4 -j $((56 + 71999 * 8)) -N 8 "$dir/short.wav" | tr -s ' ')
  [ "$last" = " 0 0" ] || fail "$note still sounds at the end: $last"
done

# --help: the usage on standard output, status 0.
usage=$("$render" --help 2>"$dir/help.err")
[ $? -eq 0 ] || fail "--help status"
echo "$usage" | head -n 1 | grep -q "^usage: brontalune-" || fail "--help: $usage"
[ ! -s "$dir/help.err" ] || fail "--help wrote to standard error"

bad() {
  want="$1"
  shift
  rm -f "$dir/bad.wav"
  msg=$("$render" "$@" -o "$dir/bad.wav" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "status $status for $*"
  [ ! -e "$dir/bad.wav" ] || fail "file left behind for $*"
  first=$(echo "$msg" | head -n 1)
  echo "$first" | grep -qF -- "$want" || fail "first line for $* lacks $want: $first"
  [ "$(echo "$msg" | sed -n 2p)" = "$(echo "$usage" | head -n 1)" ] || fail "no usage after the message for $*: $msg"
}
bad '"Osc 9 Level"' --set "Osc 9 Level=1"
bad '"loud"' --set "Volume=loud"
bad '"Volume"' --set "Volume"
bad '"128:1:0:1"' --note 128:1:0:1
bad '"60:1.5:0:1"' --note 60:1.5:0:1
bad '"60:1:-1:1"' --note 60:1:-1:1
bad '"60:1:0"' --note 60:1:0
bad '"4000"' --rate 4000
bad '"0"' --block 0
bad '"--bogus"' --bogus
bad 'nowhere.preset"' --preset "$dir/nowhere.preset"
bad '"Pad/Nothing"' --preset "Pad/Nothing"
rm -f "$dir/none.wav"
msg=$("$render" --seconds 0.1 -o "$dir/no/such/dir/x.wav" 2>&1 >/dev/null)
[ $? -eq 2 ] || fail "unwritable output status"
echo "$msg" | grep -qF "x.wav" || fail "unwritable output message: $msg"
exit $failed
