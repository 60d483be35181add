"""The scenes the scene harness plays, with the frames (counted from each
scene's start) at which its frames run saves a picture. A scene module adds
its row here."""

SCENES = {
    0x001: [200, 700, 1200],  # the opening: the townspeople's street, the cars and helicopter, Zibex on his floor
    0x002: [60, 250, 1000],  # after the first water fight: the blob by Zibex, its glide, Graxol on his floor
    0x003: [200, 520, 800],  # Torvy's plane: Zibex resting, the camera on the smoking plane, the ground shaking
    0x006: [200, 700, 1300],  # Zibex and Torvy on the beach: walking up, face to face, the last lines
    0x007: [150, 700, 1700],  # Graxol in Orlumbra: the pod over Zibex and Torvy, Graxol close, his racing pod aflame
    # Graxol takes the gem: the hands at Torvy's gem, the creature's forms, the
    # two heroes. The square's own spray goes on while it plays; the trace
    # counts as left only sprites of kinds the field had none of at its start.
    0x008: [300, 1400, 2600],
    0x009: [150, 450, 800],
    0x011: [150, 500, 900],  # Zibex falls into Vellgrove: the fall, beside the townsperson, running off
    0x012: [120, 400, 700],  # Ryn catches up: running up with the bird, face to face, the bird on her hand
    0x028: [130, 330, 700],  # Brakklod blocks the way: the walk up, the blow, his demand
    0x02A: [40, 200, 330],  # Torvy and Zibex take stock: out of the white, face to face, Torvy urging him on  # Graxol's beam on the square: the heroes and the pod, the white gem, the beam over it
    # The police round the water creature: the perch over the officers' ring,
    # the volley's flashes, the bullets at the boss's feet, Zibex on his ledge.
    0x02B: [260, 710, 815, 1130],
    0x031: [100, 250, 420],  # Zibex finds Torvy on the beach: the puffs over him, Zibex beside him, from afar
    0x032: [150, 700, 1000],  # Torvy and Zibex in Vellgrove: coming up, the gem shown, Torvy walking off
}

# Scenes whose clean-up does not place the player: played to the end he stands
# where the scene's last recorded input took him, skipped where the scene last
# put him, and the story step after it changes the level. Their played and
# skipped runs must still leave every other part of the state alike.
PLAYER_LEFT_WHERE_IT_ENDS = {0x001, 0x002, 0x009}

# What a scene makes that never draws, by design: 0x007's look target, an
# actor the heads and the camera follow.
UNDRAWN = {0x007: {"actor1"}}

# Frames the played run allows after the stage select for a scene longer
# than the harness's default.
SETTLE = {0x008: 3200, 0x02B: 2600}
