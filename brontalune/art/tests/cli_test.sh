#!/bin/sh
# The artwork generator: two runs give the same bytes, every image is there
# at its three scales, and a run that cannot draw fails loudly.
art="$1"
font="$2"
dir="$3"
rm -rf "$dir" && mkdir -p "$dir" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

"$art" --font "$font" --out "$dir/one" --source "$dir/one.cpp" || fail "first run"
"$art" --font "$font" --out "$dir/two" --source "$dir/two.cpp" || fail "second run"
count=$(ls "$dir/one" | wc -l)
# 7 full images, 2 fader frames, 6 knob frames and 20 key frames at 3 scales,
# less the two knob frames shared between knob_24 at 2 and knob_32 at 1.5.
[ "$count" -eq $((35 * 3 - 2)) ] || fail "$count PNG files"
for f in "$dir/one"/*.png; do
  cmp -s "$f" "$dir/two/$(basename "$f")" || fail "$(basename "$f") differs between runs"
done
# The sources differ only in the folder they embed from.
sed "s#$dir/one/#X/#" "$dir/one.cpp" >"$dir/one.x"
sed "s#$dir/two/#X/#" "$dir/two.cpp" >"$dir/two.x"
cmp -s "$dir/one.x" "$dir/two.x" || fail "the generated sources differ"

msg=$("$art" --font "$dir/no-such-font.ttf" --out "$dir/bad" 2>&1)
status=$?
[ "$status" -ne 0 ] || fail "a missing font gave status 0"
echo "$msg" | grep -qF "no-such-font.ttf" || fail "the message does not name the font: $msg"
msg=$("$art" --bogus 2>&1)
[ $? -eq 2 ] || fail "a bad argument does not give status 2"
exit $failed
