"""The enemies the kit places on its test stage (level 1, act 0).

Records in the layout of gamefiles.TEST_STAGE_RECORDS; their kinds index the
test stage's object list (tests/e2e/kit_stage_run.cpp, kStageKinds). The
hover robot sleeps behind the start, off the route of the stand-in and of
Zibex's own run, and farther than 150 units from both so that neither wakes
it; kit_stage_run --enemy runs Zibex to it and homes in. Its placement height
is 5 above the floor (the robot lifts itself to 30 above the ground under
it): placed on the floor itself, its ground probe starts below the floor and
it falls through, which the run shows as a robot that never breaks.
"""

ROBOT_KIND = 30     # "E ROBO"
MONKEY_KIND = 31    # "E SARU"

TEST_STAGE_ENEMIES = [
    (ROBOT_KIND, -150.0, 5.0, -110.0, 0, 0, 0, 0.0, 0.0, 0.0),   # hover robot, asleep (parameter 1 >= 0)
]


# Ryn's own set file of the test stage (her character code is "R"): the
# stage's records and a monkey, an enemy of defence 0 that stands on the
# floor, 141 out along the diagonal behind the start's camera view, so that
# down on the stick runs her to it (kit_stage_run --ryn --swing, which swings
# at it). Her other run stands at the start, where it leaves her alone. No
# other character's run meets it.
RYN_SET_STEM = "0100"
RYN_MONKEY_AT = (100.0, 5.0, 100.0)
RYN_ENEMIES = [
    (MONKEY_KIND,) + RYN_MONKEY_AT + (0, 0, 0, 0.0, 0.0, 0.0),
]


def write_ryn(system, stage_records):
    import gamefiles
    (system / ("set%sR.bin" % RYN_SET_STEM)).write_bytes(gamefiles.set_file(stage_records + RYN_ENEMIES))
