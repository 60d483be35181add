"""Music tracks (WMA) under SoundData/BGM/WMA, named as the program opens
them: "TRACK" and the track's number in three digits, the mission start and
clear jingles (110 and 111) by their own names. Each track is a steady tone
whose pitch tells its number, so that a wrong track, or a track decoded at a
wrong rate, is heard as a wrong pitch."""
import media

# The tracks a run on the kit reaches: the file select (72), the title
# sequence (95), the main menu (101), the menus' title (102), Tidemarl's
# three acts, the result of a round of boss fights (75) and the jingles.
TRACKS = [28, 29, 30, 72, 75, 95, 101, 102, 110, 111]
TRACKS += [107, 108, 109]  # Gusteryn's three acts
TRACKS += [48, 49, 50]  # Rushvane's three acts
TRACKS += [31, 42, 67, 76, 97]  # the hub fields
TRACKS += [73, 74]  # Cindrel: acts 0 and 2, act 1
TRACKS += [63, 64, 65]  # Vinecrypt: act 0, act 1, act 2 (and Brakklod's act 1)
TRACKS += [81, 82]  # Aerolune's acts 0-1 and act 2
TRACKS += [52, 53, 54]  # Glacimor: act 0, acts 1 and 3, the board run
TRACKS += [12, 13, 14, 15]  # Jackorra: the hall, the lower area, the two tables
TRACKS += [43]  # Forgemaw's act 1 (act 0's, 42, is the fields')
TRACKS += [11]  # the robot fights
TRACKS += [34]  # the Stompax fight
TRACKS += [35]  # the ZERO fight
TRACKS += [9]  # the Q701R fight
TRACKS += [8]  # the Stingrax fight
TRACKS += [79, 80]  # Steamvault: act 0, acts 1-3
TRACKS += [93, 94, 25]  # Zibex's scenes in Vellgrove
TRACKS += [33, 37]  # Graxol's scenes, the police at the first water fight
TRACKS += [92, 6]  # Brakklod blocking the way, Ryn catching up with Zibex
TRACKS += [36]  # Torvy's dream
TRACKS += [89]  # Ryn's daydream
TRACKS += [78]  # the plane's landing on Skarnhold
TRACKS += [27]  # Ryn and Q-702 on Skarnhold
TRACKS += [36]  # Ryn shielding Q-702 on the deck
TRACKS += [40, 90, 7]  # Gub's scenes: the frog's loss, the chase, the walk with the aeroplane
TRACKS += [91, 41]  # Q-702's scenes: Graxol's workshop, the crew briefing
TRACKS += [38]  # the birds flying up at the end of Q-702's story
TRACKS += [86]  # the gems' return in the last fight
TRACKS += [83]  # Zibex and Torvy taking to the sky
TRACKS += [39]  # Ossra's farewell in the ending, and the birds set free at the end of Ryn's story
TRACKS += [88]  # Torvy and Zibex among the clouds at the close of his story
TRACKS += [56]  # the field camera views of Vellgrove and Orlumbra
TRACKS += [32]  # Q-702's search of its series' data on the fortress
NAMED = {110: "MSTART_44", 111: "MCLEAR_44"}
SECONDS = 4


def stem(track):
    return NAMED.get(track, "TRACK%03d" % track)


def pitch(track):
    """The tone of a track, in hertz: 200 + 20 per track number."""
    return 200 + 20 * track


def write(system):
    folder = system / "SoundData" / "BGM" / "WMA"
    folder.mkdir(parents=True, exist_ok=True)
    for track in TRACKS:
        media.tone(folder / (stem(track) + ".wma"), pitch(track), SECONDS)
