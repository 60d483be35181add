"""Q-702's own set file of the test stage (level 1, act 0): the stage's
records and three hover robots asleep ahead of the start, where his lock-on
beam reaches them while he stands at the start facing along the road (180
to 215 units away, farther than the 150 that wakes a robot, and within 9
degrees of his facing). Every other character keeps the shared set file, so
no other run meets them. kit_stage_run --q702 marks them, shoots them down
and is paid time for them.
"""
import enemies
import gamefiles

# Q-702's set files carry his character code.
Q702_SET = "set%sQ.bin" % gamefiles.TEST_STAGE_STEM

LOCK_ON_TARGETS = [
    (enemies.ROBOT_KIND, 180.0, 5.0, -28.0, 0, 0, 0, 0.0, 0.0, 0.0),
    (enemies.ROBOT_KIND, 195.0, 5.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0),
    (enemies.ROBOT_KIND, 210.0, 5.0, 28.0, 0, 0, 0, 0.0, 0.0, 0.0),
]


def write(system):
    records = gamefiles.TEST_STAGE_RECORDS + LOCK_ON_TARGETS
    (system / Q702_SET).write_bytes(gamefiles.set_file(records))
