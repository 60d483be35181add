#!/usr/bin/env python3
"""A scripted run that reaches music and a voice, made twice on the fixed
clock with the same input script: both runs must write the same trace and
the same sound (the WAV output) byte for byte, and the sound must carry what
the run reached, at the time the trace says it started.

The route: from the title through the stage select (its two buttons held,
one entry down, confirm) into Tidemarl with Zibex, whose act music (track
28, the kit's TRACK028 tone) starts ten frames into the stage and plays to
the end of the run, absent before; Zibex stands idle until he calls out
(voice 390, the kit's 0390 tone), heard for its length from the voice's
frame on, over the music, which plays on under it.

The tones are told apart by their pitch, so a wrong file or a wrong decoding
rate fails as surely as silence. Nothing here reads a picture: the runs draw
into the recording device, which keeps the game's drawing but rasterises
nothing.

Usage: sound_replay.py PROGRAM WORK_FOLDER
"""
import math
import shutil
import struct
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from e2e_support import DATAKIT, build_kit, check, main, modes, prepare_run_folder, press, read_trace, run_program, \
    stage_select_road
from stage_select_run import CONFIRM, MOVE

sys.path.insert(0, str(DATAKIT.parent))
import media  # noqa: E402
import music  # noqa: E402

MUSIC_TRACK, VOICE = 28, 390
# The voice files of the kit's Japanese voices, the settings' language.
VOICE_PITCH, VOICE_SECONDS = 990, 1.5
# Analysis windows, and how loud a tone must be in one to count as heard
# (the loudness of its own frequency, so that music still counts under a
# louder voice).
WINDOW = 0.1
LOUD = 100.0
# How far the sound may start after the frame that asked for it.
LATENCY = 0.5


def script():
    lines = []
    stage_select_road(lines)
    lines.append("# one entry down: Tidemarl")
    press(lines, MOVE, "Down")
    press(lines, CONFIRM, "X")
    return "\n".join(lines) + "\n"


def read_wav(path):
    """Sample rate and the left channel of a 16-bit stereo WAV."""
    data = Path(path).read_bytes()
    check(data[:4] == b"RIFF" and data[8:16] == b"WAVEfmt ", "%s is not a WAV file" % path)
    channels, rate, bits = struct.unpack_from("<H", data, 22)[0], struct.unpack_from("<I", data, 24)[0], \
        struct.unpack_from("<H", data, 34)[0]
    check((channels, bits) == (2, 16), "%s: %d channels of %d bits" % (path, channels, bits))
    size = struct.unpack_from("<I", data, 40)[0]
    check(size == len(data) - 44, "%s: the header's size is not the file's" % path)
    return rate, struct.unpack_from("<%dh" % (size // 2), data, 44)[0::2]


def shares(samples, rate, frequency):
    """Per window: (start time, loudness, share of the window's energy in
    the frequency), the share by the Goertzel filter."""
    n = int(WINDOW * rate)
    coefficient = 2 * math.cos(2 * math.pi * frequency / rate)
    out = []
    for start in range(0, len(samples) - n + 1, n):
        s1 = s2 = 0.0
        energy = 0
        for x in samples[start:start + n]:
            s1, s2 = x + coefficient * s1 - s2, s1
            energy += x * x
        power = s1 * s1 + s2 * s2 - coefficient * s1 * s2
        share = 2 * power / (n * energy) if energy else 0.0
        out.append((start / rate, math.sqrt(energy / n), share))
    return out


def heard(windows):
    return [t for t, loudness, share in windows if loudness * math.sqrt(share) > LOUD]


def frame_time(frame, stage_start):
    """Seconds of sound before a frame: the menus run sixty frames a
    second, the stage and the field thirty."""
    if frame <= stage_start:
        return frame / 60
    return stage_start / 60 + (frame - stage_start) / 30


def started(rows, topic, prefix):
    """The frame of the first trace line of a topic starting with prefix,
    after checking that the file played."""
    for frame, t, text in rows:
        if t == topic and text.startswith(prefix):
            check(text.endswith(" playing"), "%s: %s %s" % (topic, prefix, text))
            return frame
    check(False, "no %s %s in the trace" % (topic, prefix))


def replay(program, work, kit, frames):
    """The script run twice; returns the first run's folder."""
    input_script = work / "input.txt"
    input_script.write_text(script())
    folders = [work / ("run-%d" % i) for i in (1, 2)]
    for folder in folders:
        prepare_run_folder(folder, kit)
    with ThreadPoolExecutor(max_workers=2) as pool:
        for result in [pool.submit(run_program, program, f, frames, [], input_script, 600, "wav:mix.wav",
                                   "recording") for f in folders]:
            result.result()
    first, second = folders
    check((first / "trace.txt").read_bytes() == (second / "trace.txt").read_bytes(), "the two traces differ")
    check((first / "mix.wav").read_bytes() == (second / "mix.wav").read_bytes(), "the two runs wrote different sound")
    return first


def check_tone(run, frames, start_frame, stage_start, pitch, seconds, what):
    """The tone is heard from its frame on, for `seconds` (None: to the end
    of the run), and not before."""
    rate, samples = read_wav(run / "mix.wav")
    length = len(samples) / rate
    expected = frame_time(frames, stage_start)
    check(abs(length - expected) < 0.1, "%.2f s of sound for a run of %.2f s" % (length, expected))
    at = frame_time(start_frame, stage_start)
    times = heard(shares(samples, rate, pitch))
    check(times, "%s (%d Hz) is never heard; it started at %.2f s" % (what, pitch, at))
    check(at - WINDOW <= times[0] <= at + LATENCY, "%s is first heard at %.2f s, asked for at %.2f s"
          % (what, times[0], at))
    end = length - WINDOW if seconds is None else min(length, times[0] + seconds) - WINDOW
    span = int((end - times[0]) / WINDOW)
    # Windows the tone shares with a sound effect may miss the share.
    check(len([t for t in times if t <= end + WINDOW]) >= 0.9 * span,
          "%s is heard in %d of the %d windows from %.2f s to %.2f s" % (what, len(times), span, times[0], end))
    if seconds is not None:
        check(times[-1] <= times[0] + seconds + LATENCY, "%s still heard at %.2f s" % (what, times[-1]))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    check(VOICE in media.VOICES, "the kit has no voice %d" % VOICE)

    # Zibex calls out after about thirty seconds idle on the stage.
    frames = 1860
    run = replay(program, work, kit, frames)
    rows = read_trace(run)
    entered = dict((name, frame) for frame, name in modes(rows))
    check("StoryStage" in entered, "the stage never started: %s" % [n for _, n in modes(rows)])
    stage = entered["StoryStage"]
    track = started(rows, "music", "track %d SoundData\\BGM\\WMA\\%s.wma" % (MUSIC_TRACK, music.stem(MUSIC_TRACK)))
    check(stage < track < frames - 90, "track %d started at frame %d" % (MUSIC_TRACK, track))
    voice = started(rows, "voice", "%d SoundData\\VOICE_JP\\WMA\\%04d.wma" % (VOICE, VOICE))
    check(track < voice < frames - 60, "voice %d started at frame %d" % (VOICE, voice))
    check_tone(run, frames, track, stage, music.pitch(MUSIC_TRACK), None, "track %d" % MUSIC_TRACK)
    check_tone(run, frames, voice, stage, VOICE_PITCH, VOICE_SECONDS, "voice %d" % VOICE)
    print("PASS: the script sounded the same twice, with its music and voice at their times")


if __name__ == "__main__":
    main(test)
