#!/usr/bin/env bash
# Runs the program twice on the synthetic data kit, headless on the fixed
# clock, with the same input script, through the title and the opening movie,
# and checks that both runs trace the same events, save the same frames and
# write the same sound (the WAV output) byte for byte; also that the trace
# holds the start-up's modes and loads, that the saved frames are real
# images, that the movie's frames show its pictures and the movie lasts as
# long as its clip, and that the sound lasts as long as the run and carries
# the movie's.
# Usage: fixed_clock_replay.sh PROGRAM WORK_FOLDER
set -euo pipefail
program=$1
work=$2
root="$(cd "$(dirname "$0")/../.." && pwd)"
rm -rf "$work"
mkdir -p "$work"
# The kit the end-to-end runs share (ZX_E2E_KIT), else one of its own.
if [[ -n ${ZX_E2E_KIT:-} ]]; then
  [[ -d $ZX_E2E_KIT/SYSTEM ]] || { echo "FAIL: the shared kit $ZX_E2E_KIT has no SYSTEM folder"; exit 1; }
  mkdir -p "$work/kit"
  ln -s "$(cd "$ZX_E2E_KIT" && pwd)/SYSTEM" "$work/kit/SYSTEM"
else
  python3 "$root/tools/datakit/datakit.py" --quiet "$work/kit/SYSTEM"
fi

cat > "$work/input.txt" <<'SCRIPT'
# Return pressed and released on the logo, a pad button and a stick push.
20 key Return down
24 key Return up
40 pad 0 button 0 down
44 pad 0 button 0 up
50 pad 0 axis x 65535
SCRIPT

run() {
  local dir=$work/$1
  mkdir -p "$dir/SAVEDATA"
  ln -s "$work/kit/SYSTEM" "$dir/SYSTEM"
  cp "$root/scripts/zibexDX.ini" "$dir/"
  # The software GL driver keeps objects it never frees once it is unloaded
  # at exit; leak checking is the unit tests' job, not this one's.
  # The single-copy lock lives in the run's own folder, so that runs of
  # other tests or other checkouts on the machine do not turn this one away.
  (cd "$dir" && XDG_RUNTIME_DIR="$dir" ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy ZX_AUDIO=wav:mix.wav ZX_HEADLESS=1 \
     ZX_FRAMES=$frames ZX_CLOCK=fixed ZX_TRACE=trace.txt ZX_SHOT=${shots// /,} ZX_SHOT_DIR=. \
     ZX_INPUT="$work/input.txt" timeout 120 "$program" >"$dir/output.txt" 2>&1) ||
    { tail -n 20 "$dir/output.txt"; echo "FAIL: the $1 run ended with an error"; exit 1; }
}

# Shots on the logo, the title, four during the movie and the menus after it.
shots="1 45 90 300 370 400 402 440 600"
frames=600

run first
run second

fail() { echo "FAIL: $*"; exit 1; }
cmp -s "$work/first/trace.txt" "$work/second/trace.txt" || fail "the two traces differ"
cmp -s "$work/first/mix.wav" "$work/second/mix.wav" || fail "the two runs wrote different sound"
for n in $shots; do
  png=$(printf 'frame-%06d.png' "$n")
  [[ -s $work/first/$png ]] || fail "$png was not saved"
  cmp -s "$work/first/$png" "$work/second/$png" || fail "$png differs between the runs"
  head -c 8 "$work/first/$png" | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a" || fail "$png is not a PNG"
done
grep -q "^0 mode Start$" "$work/first/trace.txt" || fail "no start mode in the trace"
grep -q " mode Logo$" "$work/first/trace.txt" || fail "the logo mode never came"
[[ $(grep -c " gfx " "$work/first/trace.txt") -ge 300 ]] || fail "fewer graphics lines than frames"
grep -q "^0 load SYSTEM.chrmodels.dll$" "$work/first/trace.txt" || fail "the kit's libraries were not loaded"
# The movie: its clip counts its pictures on screen, so each of its shots,
# two frames apart or more, is a picture of its own.
trace=$work/first/trace.txt
start=$(awk '$2 == "movie" && $5 == "playing" {print $1; exit}' "$trace")
[[ -n $start ]] || fail "the opening movie never played"
after=$(awk -v s="$start" '$2 == "mode" && $1 > s {print $1; exit}' "$trace")
[[ -n $after ]] || fail "no mode came after the movie"
# The logo sets sixty drawn frames a second and the movie keeps them: a
# 2.97-second clip at 30 pictures a second, 89 pictures on two frames each,
# then the loop sees the clip's end.
(( after - start >= 176 && after - start <= 184 )) || fail "the movie lasted $((after - start)) frames, not its clip's 178"
sums=$(cd "$work/first" && md5sum frame-000300.png frame-000370.png frame-000400.png frame-000402.png frame-000440.png |
  awk '{print $1}' | sort -u | wc -l)
[[ $sums -eq 5 ]] || fail "the movie's shots do not each show a picture of their own"
# The sound: 16-bit stereo for the whole run on the virtual clock. From the
# logo on a frame is a sixtieth of a second (the movie's own check above).
# The movie's tone starts at the movie's time and is heard while it plays,
# not before.
python3 - "$work/first/mix.wav" "$frames" "$start" "$after" <<'PY' || fail "the sound does not follow the run"
import math, struct, sys
data = open(sys.argv[1], "rb").read()
frames, start, after = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
assert data[:4] == b"RIFF" and data[8:16] == b"WAVEfmt ", "not a WAV file"
channels, rate, bits = struct.unpack_from("<H", data, 22)[0], struct.unpack_from("<I", data, 24)[0], struct.unpack_from("<H", data, 34)[0]
assert (channels, bits) == (2, 16) and rate > 0, (channels, rate, bits)
size = struct.unpack_from("<I", data, 40)[0]
assert size == len(data) - 44, "the header's size is not the file's"
seconds = size / 4 / rate
shortest, longest = frames / 60, frames / 30
assert shortest - 0.05 <= seconds <= longest + 0.05, "%.3f s of sound for %d frames" % (seconds, frames)
def level(a, b):
    a, b = int(a * rate), int(b * rate)
    left = struct.unpack_from("<%dh" % (2 * (b - a)), data, 44 + 4 * a)[0::2]
    return math.sqrt(sum(x * x for x in left) / len(left))
movie_at = (start - 1) / 60
quiet, movie = level(movie_at - 2, movie_at - 0.1), level(movie_at + 0.1, after / 60 - 0.3)
assert movie > 100 and movie > 10 * quiet, "movie %.1f, before it %.1f" % (movie, quiet)
PY
echo "PASS: two fixed-clock runs traced, saved and sounded the same"
