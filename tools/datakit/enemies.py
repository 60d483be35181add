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

TEST_STAGE_ENEMIES = [
    (ROBOT_KIND, -150.0, 5.0, -110.0, 0, 0, 0, 0.0, 0.0, 0.0),   # hover robot, asleep (parameter 1 >= 0)
]
