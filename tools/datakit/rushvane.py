"""Rushvane's files: its texture packs and the set files of its three acts.

The city's land, skies and object models are the program's own; what the
kit gives them is their pictures. The land packs ("RUSHVANE01" ..
"RUSHVANE03"), the four sky packs and the car pack are labelled boxes, each
picture showing its number, so a frame shows which texture each land piece,
sky or car drew; the object packs are checkerboards in their names' colours.

Each act's set file places kinds of the city's object list beside the act's
road (the program's RushvaneCourses), off the road's middle, so a run along
it meets them without being stopped: act 0 the street furniture, lights and
rows; act 1 (the ledge) the platforms; act 2 (the loop road's square) the
enemies the city's list holds (the drones and the police car) and the bell.
Together the three files place every kind of the list the game spawns.
"""
import gamefiles
import textures

# Global indexes of this module's textures.
INDEX_BASE = 0x002C0000

LAND_PACKS = {"RUSHVANE01": 8, "RUSHVANE02": 8, "RUSHVANE03": 8}
SKY_PACKS = {"bg_rushvane": 2, "bg_rushvane01": 5, "bg_rushvane02": 10, "bg_rushvane03": 2}
LABELLED_PACKS = dict(LAND_PACKS, RUSHVANE_CAR=20, **SKY_PACKS)
OBJECT_PACKS = {"OBJ_RUSHVANE": 70, "OBJ_RUSHVANE2": 8}
COMMON_PACKS = ["NISEPAT", "FENNORACE", "SUPI_SUPI", "TUBA", "KOAR", "WARA", "USA", "BANB", "UNI_A_UNIBODY",
                "TOGEBALL_TOGEBALL"]

# The city's object list, in index order (the names the set records' kinds index).
KINDS = [
    "RING   ", "SPRING ", "SPRINGB", "O AXPNL", "O IRONB", "O FeBJG", "O TOGE", "O EME P", "O RELEASE", "O SWITCH",
    "CMN KUSA", "CMN_DRING", "O BALOON", "O ITEMBOX", "Rocket H", "Rocket HS", "Rocket V", "Rocket VS", "O JPanel",
    "O Save Point", "WALL   ", "O BK HINT", "SPRINGH", "O EV   ", "O FOUNT", "O CRANE", "O GLASS ", "O GLASS2",
    "HIGH RAFT A", "HIGH RAFT C", "O TANKA", "O SIGNB", "O TurnAsi", "O SLIGHT", "O ARCADE01", "O ARCADE02",
    "O ARCADE03", "O JAMER", "O STP4S", "O STP4T", "O FLYST", "O Post1", "O Post4", "O Nbox1", "O Nbox2", "O Nbox3",
    "O Nbox4", "O Bench", "O FENCE", "O NEON1", "O NEON2", "O NEON3", "O NEON4", "O POSTER0", "O POSTER1",
    "O POSTER2", "O SIGN1", "O KANBANA", "O KANBANB", "O BAKETU", "O HYDBASS", "O GREEN", "O GREENA", "O GREENB",
    "O GREEND", "O LAMP", "O CLIGHT", "O LAMP01", "O LAMP02", "O PinPin", "O Escalator1", "O Escalator2",
    "O Antena", "O Cone1", "O Cone2", "O Curb", "O Fence02", "O GREENE", "O SIBA01", "O SIBA02", "O Tokei",
    "O Lmpa", "O GG", "O FF", "O StPlant01", "O StPlant02", "O HeliA", "O HeliB", "O HW BELL", "O HELIP L",
    "O TUNAGI", "O RING2", "SPINA A", "SPINA B", "SPINA C", "E POLICE", "E UNI A", "E UNI B", "C SPHERE",
    "C CYLINDER", "C CUBE", "OTTOTTO", "O OSSRA", "O HINT", "O GRING", "O GFENCE", "O GCURB", "O GFENCE02",
    "O GPINPIN", "O GFF", "O GRAFTA", "O GRAFTC", "O GGRENA", "O GGRENB", "O GGREND", "O GCLIGHT", "O ItemBoxAir",
    "MISSILE",
]
assert len(KINDS) == 118


def kind(name):
    return KINDS.index(name)


# What each act places beside its road, in order along it.
STREET = [
    "HIGH RAFT A", "HIGH RAFT C", "O STP4T", "O Bench", "O FENCE", "O POSTER0", "O POSTER1", "O POSTER2", "O SIGN1",
    "O GREEN", "O GREENA", "O GREENB", "O GREEND", "O LAMP01", "O LAMP02", "O PinPin", "O Curb", "O Fence02",
    "O GREENE", "O SIBA01", "O SIBA02", "O GG", "O FF", "O HELIP L", "O TUNAGI", "O RING2", "O StPlant01",
    "O StPlant02", "O Lmpa", "O Tokei", "O Cone1", "O Cone2", "O HYDBASS", "O BAKETU", "O HeliA", "O HeliB",
    "MISSILE", "O FOUNT", "O LAMP", "O CLIGHT", "O NEON1", "O NEON2", "O NEON3", "O NEON4", "O Nbox1", "O Nbox2",
    "O Nbox3", "O Nbox4", "O Post1", "O Post4", "O KANBANA", "O KANBANB", "O ARCADE01", "O ARCADE02", "O ARCADE03",
    "O SLIGHT", "O Antena", "O GFENCE", "O GCURB", "O GFENCE02", "O GPINPIN", "O GFF", "O GRAFTA", "O GRAFTC",
    "O GGRENA", "O GGRENB", "O GGREND", "O GCLIGHT",
]
LEDGE = ["O STP4S", "O FLYST", "O JAMER", "O Escalator1", "O Escalator2", "O GLASS ", "O GLASS2", "O CRANE",
         "O EV   ", "O TurnAsi"]
LOOP = ["SPINA A", "SPINA B", "SPINA C", "E POLICE", "O HW BELL", "O TANKA", "O SIGNB"]
# Parameters of the kinds that read them: rows of 3 + 1 members 30 apart,
# turned a quarter; the slab sinks at 0.5; the step shuttles 40 up and down.
ROW = (2.0, 30.0, 90.0)
SETTINGS = {"O STP4S": (0.5, 0.0, 0.0), "O FLYST": (20.0, 40.0, 0.0), "O TANKA": (25.0, 0.0, 0.0),
            "MISSILE": (3.9, 0.0, 0.0), "O SIGNB": (15.0, 0.0, 0.0)}
ROWS = ["O GFENCE", "O GCURB", "O GFENCE02", "O GPINPIN", "O GFF", "O GRAFTA", "O GRAFTC", "O GGRENA", "O GGRENB",
        "O GGREND", "O GCLIGHT"]
SETTINGS.update({name: ROW for name in ROWS})

# Each act's first road leg (the program's RushvaneCourses) and the floor's height.
LEGS = {0: ((-200.0, 0.0, 0.0), (2000.0, 0.0, 0.0)),
        1: ((-600.0, 0.0, 0.0), (-100.0, 0.0, 0.0)),
        2: ((100.0, 0.0, 400.0), (2400.0, 0.0, 400.0))}
BESIDE = 90.0
# Hung or flying kinds stand above the road.
LIFT = {"O HW BELL": 90.0, "O HeliA": 200.0, "O HeliB": 200.0, "MISSILE": 460.0, "O TurnAsi": 85.0}
RING_SPACING = 100.0


def act_records(act, names):
    (x0, y, z), (x1, _, _) = LEGS[act]
    records = [(kind("RING   "), x0 + RING_SPACING * i, y + 10.0, z, 0, 0, 0, 0.0, 0.0, 0.0) for i in range(1, 5)]
    step = (x1 - x0) / (len(names) + 1)
    for i, name in enumerate(names):
        side = BESIDE if i % 2 == 0 else -BESIDE
        lift = LIFT.get(name, 0.0)
        settings = SETTINGS.get(name, (0.0, 0.0, 0.0))
        records.append((kind(name), x0 + step * (i + 1), y + lift, z + side, 0, 0, 0) + settings)
    return records


SET_FILES = {"0400": lambda: act_records(0, STREET), "0401": lambda: act_records(1, LEDGE),
             "0402": lambda: act_records(2, LOOP)}


def in_kit(name):
    """The game matches file names without regard to case."""
    return name.upper() in {p.upper() for p in textures.PACKS}


def packs():
    """(name, texture count, labelled) of every pack this module writes."""
    out = [(n, c, True) for n, c in LABELLED_PACKS.items()] + [(n, c, False) for n, c in OBJECT_PACKS.items()]
    out += [(n, 4, False) for n in COMMON_PACKS]
    return [p for p in out if not in_kit(p[0])]


def write(system):
    index = INDEX_BASE
    for name, count, labelled in packs():
        if (system / textures.pack_file_name(name)).exists():
            continue  # another module wrote it under its name
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled))
        index += count
    for stem, records in SET_FILES.items():
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(records()))


def check(system, problems):
    """Reads this module's packs back (with the kit's checker)."""
    import check as kit_check
    for name, _, _ in packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
