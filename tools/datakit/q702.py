"""Q-702's own set file of the test stage (level 1, act 0): the stage's
records and three hover robots asleep ahead of the start, where his lock-on
beam reaches them once he has turned to face away from the camera (152 to
162 units away, farther than the 150 that wakes a robot, and within 11
degrees of his facing), and where the saved frames show their markers. Every other character keeps the shared set file, so
no other run meets them. kit_stage_run --q702 marks them, shoots them down
and is paid time for them.
"""
import enemies
import gamefiles

# Q-702's set files carry his character code.
Q702_SET = "set%sQ.bin" % gamefiles.TEST_STAGE_STEM

# The three robots stand along the diagonal the camera looks down at the
# start (up on the stick turns him that way), 152 to 162 units out (past the
# 150 that wakes a robot) and a little to the left of it, where the floor
# still reaches (|z| <= 120): a robot placed off the floor falls through.
AHEAD = (-0.70710678, -0.70710678)
ACROSS = (0.70710678, -0.70710678)


def _ahead(distance, side):
    return (round(AHEAD[0] * distance + ACROSS[0] * side, 2), round(AHEAD[1] * distance + ACROSS[1] * side, 2))


LOCK_ON_TARGETS = [
    (enemies.ROBOT_KIND, x, 5.0, z, 0, 0, 0, 0.0, 0.0, 0.0)
    for x, z in (_ahead(152.0, -28.0), _ahead(158.0, -14.0), _ahead(162.0, -2.0))
]


def write(system):
    records = gamefiles.TEST_STAGE_RECORDS + LOCK_ON_TARGETS
    (system / Q702_SET).write_bytes(gamefiles.set_file(records))
