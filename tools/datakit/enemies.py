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
POLICE_KIND = 31    # "E POLICE"
SNOWMAN_KIND = 32   # "E SMAN"
SNAKE_KIND = 33     # "E HEVY"
CHARGER_KIND = 34   # "E KADRO"

TEST_STAGE_ENEMIES = [
    (ROBOT_KIND, -150.0, 5.0, -110.0, 0, 0, 0, 0.0, 0.0, 0.0),   # hover robot, asleep (parameter 1 >= 0)
    # The rest keep still unless a player comes near: each stands farther
    # than its wake range from the start, the robot and the road. The police
    # car hovers beside the course (it wakes at 200 units), the snake swims
    # its circle of 60 out there too, the snowman (it wakes at 50) and the
    # charger (it sees 100 units, and rolls on to the floor's end, facing
    # away) stand behind the start.
    (POLICE_KIND, -100.0, 0.0, 300.0, 0, 0, 0, 0.0, 0.0, 0.0),
    (SNOWMAN_KIND, -150.0, 0.0, 110.0, 0, 0x4000, 0, 0.0, 0.0, 0.0),
    (SNAKE_KIND, -100.0, 30.0, -400.0, 0, 0, 0, 0.0, 0.0, 60.0),
    (CHARGER_KIND, -190.0, 0.0, 60.0, 0, -0x8000, 0, 0.0, 0.0, 0.0),
]
