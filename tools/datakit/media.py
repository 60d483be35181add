"""Voices (WMA) and the opening movie (MPEG), made by ffmpeg from
its own test sources with every option that would vary pinned down, so that
the same kit comes out byte for byte."""
import concurrent.futures
import contextlib
import os
import shutil
import subprocess

# Voices with a recorded length in the program, and Zibex's call when he
# has stood idle for a while.
VOICES = [12, 390]
# The lines of Zibex's first scenes (Vellgrove, the first water fight,
# Graxol after it, in Orlumbra and on the square), each a tone of a length
# of its own, so that a scene that waits for the wrong voice waits a wrong
# time.
SCENE_VOICES = list(range(400, 467))
# Torvy's scenes, a hundredth of a second apart from 0.6 seconds.
TORVY_SCENE_VOICES = list(range(616, 833))
# Zibex's later scenes (taking stock in Vellgrove, Brakklod, the fourth form,
# the fall into Vellgrove, Ryn and the bird, Ryn lost, carried off and lifted
# away, the plane's landing on Skarnhold, the meeting with Gub before the
# sixth water fight, Zibex boarding the plane at Cindrel, Graxol taking the
# bird's gem on the fortress, Ryn shielding Q-702 and the scenes from the
# deck after the sixth water fight to the clouds), a hundredth of a
# second apart from 0.7 seconds in the order listed.
LATER_SCENE_VOICES = (list(range(467, 490)) + list(range(493, 504)) + list(range(505, 513)) + list(range(604, 609))
                      + [870] + list(range(513, 525)) + list(range(609, 616)) + list(range(561, 577))
                      + list(range(525, 529)) + list(range(536, 559)) + list(range(577, 604)))
# Ryn's first scenes, a hundredth of a second apart from 0.8 seconds.
RYN_SCENE_VOICES = [n for n in range(833, 1000) if n not in LATER_SCENE_VOICES]

# Gub's scenes, a hundredth of a second apart from 0.8 seconds.
GUB_SCENE_VOICES = list(range(1315, 1392))

# Brakklod's scenes, a hundredth of a second apart from 0.8 seconds.
BRAKKLOD_SCENE_VOICES = list(range(1000, 1171)) + [1797]

# The short scenes': Skarnhold's (Zibex's and Torvy's, Brakklod's, Ryn's,
# Q-702's, Gub's), the upgrade items' and the altar of the past's, a
# hundredth of a second apart from 0.7 seconds in the order listed.
SHORT_SCENE_VOICES = (list(range(1128, 1132)) + list(range(1270, 1273)) + list(range(1307, 1315))
                      + list(range(1430, 1445)) + list(range(1513, 1550)) + list(range(1554, 1557))
                      + list(range(1623, 1630)) + [1703] + list(range(1708, 1711)) + [1718]
                      + list(range(1865, 1868)) + list(range(1929, 1933)))
# Q-702's scenes, a hundredth of a second apart from 0.9 seconds.
Q702_SCENE_VOICES = list(range(1171, 1242)) + list(range(1273, 1281)) + list(range(1301, 1307))
# Ryn and the bird.
Q702_SCENE_VOICES += list(range(1242, 1270))
# The farewell on the deck.
Q702_SCENE_VOICES += list(range(1281, 1301))

# The fortress's announcement that the alert is over waits on its voice
# alone: a voice of five seconds leaves a player time to skip it.
ANNOUNCEMENT_VOICES = [1703]

# The final story's scenes, a hundredth of a second apart from 0.8 seconds.
FINAL_SCENE_VOICES = list(range(1392, 1513))


# The fortress's short asides wait on their voices alone: voices of five
# seconds leave a player time to skip them.
FORTRESS_ASIDE_VOICES = list(range(1128, 1132)) + list(range(1708, 1711)) + list(range(1270, 1273))


def scene_voice_seconds(n):
    if n in FORTRESS_ASIDE_VOICES:
        return 5.0 + 0.01 * FORTRESS_ASIDE_VOICES.index(n)
    if n in ANNOUNCEMENT_VOICES:
        return 5.0
    if n in SHORT_SCENE_VOICES:
        return 0.7 + 0.01 * SHORT_SCENE_VOICES.index(n)
    if n in GUB_SCENE_VOICES:
        return 0.8 + 0.01 * (n - 1315)
    if n in BRAKKLOD_SCENE_VOICES:
        return 0.8 + 0.01 * ((n - 1000) % 200)
    if n in Q702_SCENE_VOICES:
        return 0.9 + 0.01 * (n - 1171)
    if n in FINAL_SCENE_VOICES:
        return 0.8 + 0.01 * (n - 1392)
    if n in LATER_SCENE_VOICES:
        return 0.7 + 0.01 * LATER_SCENE_VOICES.index(n)
    if n in RYN_SCENE_VOICES:
        return 0.8 + 0.01 * (n - 833)
    if n in TORVY_SCENE_VOICES:
        return 0.6 + 0.01 * (n - 616)
    return 0.5 + 0.04 * (n - 400)
MOVIES = ["re-us.mpg"]
MOVIE_SECONDS = 3

BITEXACT = ["-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact", "-map_metadata", "-1",
            "-threads", "1"]


class MediaError(RuntimeError):
    pass


def ffmpeg(args, out):
    program = shutil.which("ffmpeg")
    if program is None:
        raise MediaError("ffmpeg is missing (scripts/deps installs it)")
    command = [program, "-hide_banner", "-loglevel", "error", "-nostdin", "-y"] + args + BITEXACT + [str(out)]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise MediaError("ffmpeg failed making %s: %s" % (out.name, result.stderr.strip()))


def tone_input(frequency, seconds):
    return ["-f", "lavfi", "-i", "sine=frequency=%d:sample_rate=44100:duration=%g" % (frequency, seconds)]


TONE_OUTPUT = ["-ac", "2", "-c:a", "wmav2", "-b:a", "96k"]
# Tones asked for inside batch(), by the file each is written to.
_queued = None
# Tones one ffmpeg makes: its start-up (loading its libraries) costs more
# than a short tone's encoding.
TONES_A_RUN = 24


def tone(out, frequency, seconds):
    if _queued is not None:
        _queued[out] = (frequency, seconds)
        return
    ffmpeg(tone_input(frequency, seconds) + TONE_OUTPUT, out)


def queued(out):
    """True when a tone for `out` waits in the batch (not yet written)."""
    return _queued is not None and out in _queued


def make_tones(tones):
    """One ffmpeg writes each (file, frequency, seconds): input k to output k."""
    args = []
    for _, frequency, seconds in tones:
        args += tone_input(frequency, seconds)
    program = shutil.which("ffmpeg")
    if program is None:
        raise MediaError("ffmpeg is missing (scripts/deps installs it)")
    command = [program, "-hide_banner", "-loglevel", "error", "-nostdin", "-y"] + args
    for k, (out, _, _) in enumerate(tones):
        command += ["-map", "%d:a" % k] + TONE_OUTPUT + BITEXACT + [str(out)]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise MediaError("ffmpeg failed making %s: %s" % (", ".join(t[0].name for t in tones), result.stderr.strip()))


@contextlib.contextmanager
def batch():
    """Tones asked for inside are written as it ends, several to an ffmpeg
    run and several runs at once; the same files come out as one at a time."""
    global _queued
    _queued = {}
    try:
        yield
        # A tone is made once for each pitch and length (most voices share
        # theirs) and copied to the other files that ask for it: the
        # encoding writes the same bytes whatever the file's name.
        alike = {}
        for out, (f, s) in sorted(_queued.items(), key=lambda item: str(item[0])):
            alike.setdefault((f, s), []).append(out)
        tones = [(outs[0], f, s) for (f, s), outs in alike.items()]
        runs = [tones[i:i + TONES_A_RUN] for i in range(0, len(tones), TONES_A_RUN)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
            for done in [pool.submit(make_tones, run) for run in runs]:
                done.result()
        for outs in alike.values():
            for out in outs[1:]:
                shutil.copyfile(outs[0], out)
    finally:
        _queued = None


def movie(out, seconds):
    """640 x 480 MPEG-1 video at 30 frames a second with an MP2 tone, in an
    MPEG program stream."""
    ffmpeg(["-f", "lavfi", "-i", "testsrc=size=640x480:rate=30:duration=%d" % seconds,
            "-f", "lavfi", "-i", "sine=frequency=660:sample_rate=44100:duration=%d" % seconds,
            "-c:v", "mpeg1video", "-b:v", "1500k", "-g", "15", "-bf", "0",
            "-c:a", "mp2", "-b:a", "128k", "-ac", "2", "-f", "mpeg"], out)


def write(system):
    for language in ("VOICE_JP", "VOICE_US"):
        folder = system / "SoundData" / language / "WMA"
        folder.mkdir(parents=True, exist_ok=True)
        for n in VOICES:
            tone(folder / ("%04d.wma" % n), 880 if language == "VOICE_US" else 990, 1.5)
        for n in (SCENE_VOICES + TORVY_SCENE_VOICES + LATER_SCENE_VOICES + RYN_SCENE_VOICES + GUB_SCENE_VOICES
                  + BRAKKLOD_SCENE_VOICES + Q702_SCENE_VOICES + SHORT_SCENE_VOICES
                  + FINAL_SCENE_VOICES):
            tone(folder / ("%04d.wma" % n), 880 if language == "VOICE_US" else 990, scene_voice_seconds(n))
    for name in MOVIES:
        movie(system / name, MOVIE_SECONDS)
