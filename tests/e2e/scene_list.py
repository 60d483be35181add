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
    0x00B: [500, 1950, 2300],  # the gems taken: the gems under the pod, the fourth form, the heroes before it
    0x00C: [200, 450, 1300],  # the villain flies off: Brakklod and the pod, the fortress over it, Torvy and Zibex
    0x00D: [150, 1000, 1900],  # Torvy's aircraft: Torvy by Zibex, the aircraft bare, then ridden down the runway
    0x011: [150, 500, 900],  # Zibex falls into Vellgrove: the fall, beside the townsperson, running off
    0x012: [120, 400, 700],  # Ryn catches up: running up with the bird, face to face, the bird on her hand
    0x028: [130, 330, 700],  # Brakklod blocks the way: the walk up, the blow, his demand
    0x013: [150, 800, 1700],  # Ryn heads for the park: the pair on the square, the robot, the gate open
    0x014: [60, 200, 330],  # Zibex has lost Ryn: alone on the street, looking about, calling for her
    0x015: [60, 250, 450],  # Ryn is carried off: Zibex calling, looking up, the robot across the sky
    0x016: [100, 700, 1150],  # Ryn is lifted away: the robot with her by the ledge, the fortress, the beam lifting it
    0x017: [600, 910, 1150],  # Zibex boards the plane: Torvy calling from it, the plane passing ridden, the two aboard
    0x01A: [300, 1000, 1700],  # the bird's gem: Zibex alone, the hand over Ryn and the bird, Q-702 on the lift
    0x01B: [200, 1100, 1800],  # Ryn shields Q-702: Zibex's charge, Ryn between him and Q-702, the blasts
    0x01C: [100, 700, 1300],  # before the sixth water fight: Zibex and Gub, the frog held high, Graxol's pod
    0x01D: [150, 420, 800],  # Graxol flees the deck: Zibex under the pod, Brakklod by him, the run to the edge
    0x01E: [200, 1000, 1500],  # the jungle: Zibex landing, the jungle round him, the light drifting off
    0x020: [100, 420, 1040],  # the light at the ruin: Zibex and the light, the splash through the water, the view going white
    0x021: [60, 250, 420],  # Zibex in the past: out of the white, asking what this place is, the look round
    0x022: [120, 700, 1250],  # Ossra among her people: the tilted people round her, close on her grief, her run up the way
    0x023: [100, 345, 560],  # the pod leaving Zibex: close on him coming to, the pod flying off, his run after it
    0x024: [300, 780, 1300],  # before the Coilrax fight: Zibex running up, the machine open on its figure, the wreckage falling
    0x026: [100, 1300, 1500],  # Zibex and Torvy: the pod leaving Zibex, the two side by side among the clouds, Torvy close
    0x029: [50, 250, 450],  # the plane lands on Skarnhold: behind the changed plane, on its way down, over the deck
    0x02A: [40, 200, 330],  # Torvy and Zibex take stock: out of the white, face to face, Torvy urging him on  # Graxol's beam on the square: the heroes and the pod, the white gem, the beam over it
    # The police round the water creature, from the level's start: the perch
    # over the officers' ring, the volley's flashes, the bullets at the boss's
    # feet, Zibex on his ledge.
    0x02B: [260, 710, 960, 1130],
    0x030: [300, 700, 1000],  # Torvy's plane comes down: in the clouds, shaking in puffs, down over the city
    0x031: [100, 250, 420],  # Zibex finds Torvy on the beach: the puffs over him, Zibex beside him, from afar
    0x032: [150, 700, 1000],  # Torvy and Zibex in Vellgrove: coming up, the gem shown, Torvy walking off
    0x033: [150, 600, 1680],  # Graxol in Orlumbra with Torvy: the pod over the two, Graxol close, the jet pod diving
    # Graxol's claw takes Torvy's gem: the claw with the gem, the second form
    # swelling in its glow, Torvy and Zibex walking up after it has gone
    0x034: [500, 1440, 2100],
    0x035: [100, 250, 530],  # the white gem: the two running up, the gem down by them, the gem rising to the pod
    0x038: [60, 260, 450],  # Brakklod's demand: the two running up the slope, the punch, Brakklod warning them
    0x039: [500, 1950, 2350],  # the gems lost: the beam over the gems, form 2 and the pod with both gems, form 4
    0x03A: [150, 500, 900],  # Graxol leaves: the fortress far up, the pod rising along its beam, the three heroes
    0x03B: [150, 750, 1100],  # the take-off: Torvy by Zibex at the workshop, the Vortalk taxiing, Zibex on its wing
    0x03E: [200, 1000, 1200],  # the sepia dream: Torvy wandering, Zibex running along the track, near its end
    0x040: [100, 900, 1500],  # Torvy wakes: asleep under the sky, getting up, resolving to finish his plane
    0x042: [60, 230, 420],  # the frog and the red gem: the two in the grass, the frog over the gem, Torvy after it
    0x044: [40, 200, 330],  # Torvy in the past: out of the white, wondering, from behind him
    0x045: [150, 700, 1500],  # Ossra's saying: Torvy walking up, Ossra reciting, the two from high above
    0x046: [150, 520, 1000],  # the frog leaps free: Torvy holding it, the frog over Gub, Torvy with the gem
    0x04B: [200, 470, 900],  # the bird's gem: the deck under the three, the hand over Ryn and the bird, the gem by the pod
    0x04C: [150, 700, 1750],  # Ryn shields Q-702: Ryn running in before him, Torvy giving in, the two lifting off
    0x04D: [900, 1100, 2600],  # the missile: the two landed with the bird, the pod falling behind them, the missile rising
    0x04E: [100, 300, 1100],  # Torvy alone: running up the square, the pod flying off, Torvy resolving
    0x050: [100, 200, 760],  # Graxol at the missile: the pod over the square, the crowd, the machine landed by Torvy
    0x051: [100, 180, 520],  # Torvy wins on his own: cheering, the crowd, the crowd gathered as he runs off
    0x058: [10, 45],  # the black over Jackorra's start: black while Torvy is put on his spot
    0x055: [30, 120, 200],  # the sandboard run's end: Torvy with the frog on the sand, close on him, the white
    0x053: [20, 50, 80],  # the crash movie's note over Orlumbra's station, where Torvy's movie would play
    0x052: [60, 700, 1750],  # among the clouds: Torvy coming down, the two side by side, Torvy on the cloud
    0x054: [40, 800, 900],  # the landing: the plane from behind far off, down on the deck, at rest there
    0x056: [20, 200, 500],  # the gems counted: out of the white, the two getting up, Zibex telling Torvy
    0x047: [300, 800, 1350],  # the new plane: Torvy with the red gem, the Vortalk 2 on its ramp, climbing away
    0x048: [150, 450, 1150],  # Zibex picked up: the plane in under the fortress, Zibex on his ledge, the two aboard
    # Ryn's daydream: the street's people, Ryn and her bag stopping, the run
    # over the rooftops with the robot after them, the bag again, the darkening
    0x060: [310, 560, 1150, 1500, 1800],
    0x061: [60, 600, 1500],  # the bird falls to Ryn: looking up, the robot landing behind them, walking off with the bird
    0x062: [100, 700, 1400],  # Ryn finds Zibex: walking with the bird, showing him the bird, Zibex backing off
    0x063: [200, 1250, 1700],  # Ryn pulls Zibex along: running after him, Zibex calling after her, at the top
    0x064: [400, 700, 1250],  # the robot catches Ryn: down the elevator, the robot landing, carried off
    0x065: [300, 1500, 3700],  # Ryn and Q-702: the bird in her arms, face to face, the bird flying to him
    0x066: [40, 150, 280],  # the balloon: Ryn rising with it, the light drifting down, the white
    0x067: [100, 300, 550],  # Ryn in the past: out of the white, looking about, asking where she is
    0x0B0: [115, 560, 1260],  # Q-702 waking: in the static, Graxol below the stand, his order from low down
    0x0B1: [60, 300, 560],  # the range's door: Graxol by it, the range from above, the robot walking in as it darkens
    0x0B2: [20, 100, 200],  # the praise: Graxol and the robot, Graxol walking off, the robot turned
    0x0B3: [30, 150, 330],  # the reproach: the robot back at the door, Graxol scolding, walking off as it darkens
    0x0B4: [300, 735, 900],  # the match announced: Graxol and the robot, Q-701 landing in its puffs, the two brothers
    0x0B5: [150, 450, 800],  # the verdict: Q-701 hovering in, Graxol laughing, the brothers in step
    0x0B7: [200, 530, 1150],  # the briefing: the row from afar, the four under the spotlights and Graxol above, the frog
    0x0B8: [30, 120, 190],  # the frog at the beach: the robot and the frog, the point's loop, closing in on the white
    0x0B9: [100, 800, 1100],  # Q-702 in the past: out of the white, the green scan, no data
    0x0BA: [380, 1700, 2600],  # Ossra and the little ones: the sixteen figures, Ossra among them, her hope
    # the line-up: the four robots and their frogs, Q-704 narrowing as it
    # stretches, thin beside stretched thin the last
    0x0BB: [250, 1760, 1790, 1920],
    0x0BC: [60, 250, 430],  # the rotary room: the camera circling down, the robot in the room, walking through
    0x0BD: [60, 800, 1150],  # the factory at 500: the robot walking in, the sweep over the machines, backing away
    0x0BE: [20, 150, 300],  # the wrong room: the robot walking in, looking about, the line
    0x0BF: [1100, 2870, 4700],  # Ryn and the bird: Ryn holding the bird before the robot, the bird flying to it, her run off
    0x0C0: [60, 200, 420],  # orders inside: the robot standing, the camera risen over it, the last order
    0x0C1: [200, 450, 900],  # orders on the deck: the robot before the three, Graxol in his pod, the pod turning off
    0x0C2: [700, 1500, 3440, 3610],  # the farewell: Ryn between the robot and Zibex, the quake, Torvy carrying her off as it rises
    0x0C3: [200, 560, 1000],  # the damaged memory: a picture flashing over the walk high up, the flashes quickening, coming down
    0x0C5: [60, 560, 700],  # the rescue report: the robot reporting, the memory picture under scan lines, its conclusion
    # the freed birds: Q-702 before the wreck hanging in the air, the grey
    # bird over the robot, over Q-702 as it follows, a memory picture under
    # scan lines, the birds going up
    0x0C7: [250, 830, 1680, 2110, 3300],
    0x068: [300, 550, 1250],  # the shrine pool: the Mopi at play, Ossra's line, the creature rising
    0x069: [150, 1150, 1400],  # the deck: Ryn, the bird and the pod, the gem come to light, Graxol keeping it
    0x06A: [150, 1500, 3060, 3340],  # shielding Q-702: the robot, Ryn between him and Zibex, Torvy climbing off the deck
    # with her under the camera, and away past it with her before the black
    0x06C: [30, 150, 350],  # Ryn on Skarnhold: out of the white, wondering, resolving to get away
    0x06D: [300, 700, 1800, 2300],  # back in Vellgrove: flying in with Torvy, landed, the pendant, off with the bird
    0x06E: [60, 200, 400],  # the bridge: Ryn and the bird walking up, the far shot where the bridge stands (the kit's
    # land lays none there), her question
    0x06B: [20, 50, 80],  # the crash movie's note over Skarnhold's deck, where the movie would play
    0x06F: [30, 80, 200],  # the base: Ryn and the bird, the robot high over them, her moving off
    0x070: [60, 300, 600],  # out of the base: the bird fluttering down, Ryn thinking, her proposal
    0x071: [520, 1000, 1300],  # the family rising over Ryn, her at the fallen bird by the robot, the robot flung
    0x072: [300, 1540, 2700],  # set free: Ryn by the stunned bird, the three birds round her from above, her vow on the walkway
    0x075: [40, 150, 260],  # carried off: the robot flying at us, over the street, Zibex running after it
    0x0D0: [480, 1000, 2300],  # Gub's opening: Gub with the tailed frog by him, the grown creature, the frog with the gem
    0x0D1: [100, 300, 500],  # Gub calls for his frog: the street from above, Gub walking, calling again
    0x0D2: [30, 120, 400],  # Gub finds the frog: the frog on the street, hopping off, Gub by the car
    0x0D3: [200, 450, 700],  # the frog leaps free: Gub running up, Torvy holding the frog, the frog over Gub
    0x0D4: [40, 350, 520],  # the frog carried off: Gub holding it, Gub crying out, the robot walking off with it
    0x0D8: [60, 350, 650],  # Gub in the fortress: the hall, Gub calling, the door
    0x0D9: [60, 250, 330],  # Gub sees his frog rising: the frog over the water, Gub crying out, his resolve
    0x0DA: [60, 200, 400],  # Gub has his frog again: rising up to them, the camera round about them, the glow
    0x0DB: [20, 150, 250],  # Gub in the past: out of the white light, asking where he is, calling the frog
    0x0DC: [215, 560, 1500],  # Gub and Ossra: the rings on the pool, Ossra whole by the water saying her first line, the two high above on the way up
    0x0DD: [100, 400, 750],  # Gub and the frog on the fortress: out of the white, the floor shaking, time to go
    0x0DE: [200, 1560, 3300],  # the sixth fight's opening: the pod, both gems flying into the fourth form, Zibex and Gub
    0x0DF: [60, 240, 380],  # Gub's frog back after the fight: the two together, Zibex sending them off, going
    0x0E0: [40, 250, 450],  # Gub finds a way off: the camera round Gub and the frog, close on him, from high up
    0x0E1: [20, 50, 80],  # the crash movie's note over Skarnhold's deck, where Gub's movie would play
    0x0E2: [300, 700, 1200],  # Gub's walk home: the crashed aeroplane, Gub and the frog, by the water
    0x0E3: [100, 300, 480],  # the frog hops away: Gub on the street, the frog sitting, hopping off down the street
    0x0F0: [60, 200, 300],  # the wreck: afar at night, closing in, the black coming down
    0x0F2: [150, 450, 650],  # Graxol before the creature: the pod over the shore, passing the creature, close on it
    0x0F3: [100, 900, 1600],  # Brakklod takes the gems: the gems on the shrine, him there afar, the creature by the pod
    0x0F4: [100, 500, 900],  # Serapholm is falling: Zibex lounging, Torvy coming down, the two on their feet
    0x0F5: [250, 400, 1000],  # news at the shrine: Zibex asking, Brakklod telling, the light come down to him
    0x0F6: [40, 150, 260],  # no dream: Zibex out of the white, looking about, the last line
    0x0F8: [60, 250, 480],  # Ossra on the altar: the pan across it, close on her, the glows by her
    0x0F9: [60, 300, 600],  # Torvy wakes Zibex: Torvy through the white, Zibex coming to, the two by the water
    0x0FA: [100, 400, 600],  # the last gem gone: the two by the wreck, the splash by it, the wreck without its hold
    0x0FB: [100, 350, 540],  # Zibex finds Ossra: lying by the water, the altar up the slope, her running off
    0x0FD: [300, 1400, 3200],  # the fortress falls: Zibex among the gems, the fortress falling by the creature, the gems rising
    0x0FF: [50, 380, 1700],  # the gems return: Gub by his gem, Ryn coming with the bird, the gems gathering on Zibex
    # The ending: the Mopi round the small creature, the friends talking, the
    # pod flying off, Ryn and Gub with the bird, Zibex on the high place far
    # off, about to leap, and the same view once he is gone.
    0x0FE: [800, 1050, 3446, 3716, 4110, 4185],
    0x080: [200, 900, 1900],  # the great gem's shrine: the island afar, the creature rising, Brakklod thrown down
    0x082: [60, 250, 450],  # Brakklod in Vellgrove: arriving, resolving, looking the row over
    0x083: [40, 140, 250],  # the light after Jackorra: rising before him, close on it, the white
    0x084: [150, 350, 600],  # Brakklod in the past: lying out of the white, looking round, the last line
    0x085: [100, 400, 560],  # Ossra and her father: the zoom out on her, the father, her last plea
    0x086: [100, 250, 450],  # Brakklod back in Vellgrove: out of the white, looking about, wondering
    0x087: [200, 700, 1500],  # before the second water fight: Graxol and the white gem, the first form, the change
    0x088: [100, 260, 1100],  # Graxol's taunt: the body by Graxol, the body sliding to him, Brakklod alone
    0x089: [30, 150, 300],  # back in Orlumbra: Brakklod walking, wondering, resolving
    0x08A: [100, 500, 900],  # Brakklod goes for Zibex: coming up, the gem in Zibex's hand, the punches
    0x08B: [150, 500, 2100],  # the beam: the charge, the beam lifting two gems, the fourth form
    0x08C: [100, 500, 1100],  # the fortress afar, the pod rising away, the three parting
    0x08D: [60, 150, 230],  # the light at Vinecrypt: beside Brakklod, winding away, the white
    0x08E: [20, 150, 300],  # in the past again: out of the white, looking about, wondering
    0x08F: [100, 420, 1300],  # Ossra at the altar: her plea, the rings on the water, her people come up
    0x091: [300, 1300, 2700],  # the shrine: before the altar, the ring of pieces round the gem's glow, the robot going by
    0x092: [50, 250, 500],  # the robot's trail: Brakklod watching, the robot at the base, his lines
    0x094: [60, 200, 330],  # on the fortress's deck: his run in, stopping, sensing the gems
    0x095: [40, 150, 330],  # after Aerolune: the glow above him, floating away, the white
    0x096: [20, 150, 330],  # the past in ruin: out of the white, looking left and right, asking
    0x097: [60, 400, 800],  # Ossra's account: he comes up to her, her lines, the sweep over the ruin
    0x098: [60, 170, 300],  # back on the fortress: out of the white, wondering, a nightmare
    0x099: [60, 500, 1500],  # the sixth arena: the pod over the water, Zibex teasing him, the creature rising
    0x09A: [250, 450, 480],  # the fortress's deck: his thoughts, the two flashes, the flare and his long shadow
    0x09B: [50, 200, 450],  # after the sixth fight: the six gems round him, his gloating, the camera rising away
    0x09C: [20, 50, 80],  # the crash movie's note over the fortress's deck, after the six gems
    0x09D: [300, 1100, 1800],  # the great gem made whole: the climb, the pieces' glow, the pale green
    0x09F: [100, 350, 550],  # his closing words: by the whole gem, close on him, the glint in the sky
    0x0A0: [60, 180, 380],  # Vellgrove: Graxol before him, the glowing piece, his run after Graxol
    0x165: [40, 120, 200],  # the Crystal Ring: Zibex posing as the camera circles, the light winding round him, the last shot
    0x166: [60, 250, 500],  # the Light Speed Shoes: the first light round Zibex, the closer circle, the camera drawn back
    0x167: [30, 120, 250],  # the Ancient Light: Zibex in his sparkles, the light round him, the burst
    0x168: [30, 100, 180],  # the Jet Anklet: Torvy posing as the camera circles, the light round him, the last shot
    0x169: [30, 90, 150],  # the Rhythm Badge: Torvy posing, the light round him, the last shot
    0x16A: [40, 150, 260],  # the Fighting Gloves: Brakklod posing, his lines with the light round him, the last shot
    0x16B: [40, 150, 260],  # the Shovel Claw: Brakklod posing, the light round him, the last shot
    0x16D: [40, 200, 380],  # the Warrior Feather: Ryn posing, the light round her, the last shot
    0x170: [30, 90, 160],  # the Power Rod: Gub posing, the light round him, the last shot
    0x171: [30, 130, 260],  # the Life Belt: Gub posing, the light round him, the last shot
    0x176: [10, 45, 80],  # the square's view: across the fountain, held, before the hand-back
    0x177: [10, 45, 80],  # the same view under the second number
    0x178: [10, 45, 80],  # the upper street's view
    0x179: [10, 45, 80],  # the lane by the pond
    0x17A: [5, 70, 200],  # the harbour pan: its first shot, half-way up, held over the roofs
    0x17B: [5, 70, 200],  # the same pan under the second number
    0x17C: [5, 70, 200],  # the same pan, handed over by the harbour road
    0x16C: [40, 150, 280],  # the Long Hammer: Ryn's hammer swollen, the light round her, the last shot
    0x16E: [40, 150, 300],  # the Laser Blaster: Q-702 turned where it stands, the light round it, the circle's end
    0x16F: [40, 150, 330],  # the Jet Booster: Q-702 posing, the light round it, the last shot
    0x180: [20, 200, 380],  # the fortress small in the sky past the plateau's edge: the rise's start, middle and top
    0x120: [10, 40, 75],  # the view jumping beside Brakklod on the fortress, his question, the drift
    0x121: [5, 40, 80],  # Brakklod complaining beside the fortress's changing ways
    0x122: [20, 100, 180],  # Brakklod sensing the gem, looking aside, sure it is near
    0x130: [10, 100, 200],  # the dare to Ryn: the first slow view, its line, the second view
    0x131: [5, 40, 80],  # Ryn's disbelief after the mole-hammer game
    0x140: [10, 40, 80],  # the speakers' call to battle orders, inside the fortress
    0x141: [10, 150, 250],  # Q-702's data search: the slide past it, the dots, the closing view
    0x142: [250, 350, 800],  # Q-702's report: the first picture of the units left, the second, the camera on the fly-by
    0x107: [5, 30, 60],  # the alert called off: the player where he stood, the announcement shown
    0x150: [5, 30, 60],  # the same announcement in Gub's story
    0x101: [20, 250, 420],  # the boast: the first line by the deck's corner, the second high over the hull, the last at the second sweep's end
    0x111: [20, 250, 420],  # the same boast in Torvy's story
    0x100: [60, 200, 420],  # the arrival: the two on the deck, the long look along the ship, their looks at each other
    0x110: [60, 200, 420],  # the same arrival in Torvy's story
    0x102: [60, 420, 760],  # the change of shape: Torvy's first line, the sweep along the ship, Zibex's answer
    0x112: [60, 420, 760],  # the same change in Torvy's story
}

# Scenes whose clean-up does not place the player: played to the end he stands
# where the scene's last recorded input took him, skipped where the scene last
# put him, and the story step after it changes the level. The light after
# Jackorra is the stage's exit scene: the level change goes on after it. Their played and
# skipped runs must still leave every other part of the state alike.
PLAYER_LEFT_WHERE_IT_ENDS = {0x001, 0x002, 0x009, 0x00B, 0x00D, 0x013, 0x033, 0x035, 0x039, 0x03B, 0x03E, 0x047, 0x060, 0x064, 0x066, 0x068, 0x06A, 0x083, 0x0D0, 0x0D4, 0x0DA,
                             0x0DC, 0x0E0, 0x0E2}
# Graxol's taunt is the second water fight's exit scene, as the light after
# Jackorra; the beam scene leaves Brakklod where it last put him, and the
# fight with the fourth form places him.
PLAYER_LEFT_WHERE_IT_ENDS |= {0x088, 0x08B}
# The light to the mural is the ruin's exit scene: its skip leaves Zibex
# where his run had brought him, and the level change goes on after it.
PLAYER_LEFT_WHERE_IT_ENDS |= {0x020}
# Brakklod on the robot's trail: the story goes on to the fortress after it.
PLAYER_LEFT_WHERE_IT_ENDS |= {0x092}
# The last piece's glow is Aerolune's exit scene: the level change goes on.
PLAYER_LEFT_WHERE_IT_ENDS |= {0x095}
# Ossra's account: the story goes on to the fortress after it.
PLAYER_LEFT_WHERE_IT_ENDS |= {0x097}
# The great gem made whole leaves Brakklod where his walk off has got to:
# the story reloads the field after it.
PLAYER_LEFT_WHERE_IT_ENDS |= {0x09D}
# Ossra's saying ends in the white: the story goes back to Orlumbra after it.
PLAYER_LEFT_WHERE_IT_ENDS |= {0x045}
# The missile over the city: the next scene, Torvy going off alone, places him.
PLAYER_LEFT_WHERE_IT_ENDS |= {0x04D}
# Torvy running off after the pod: the story goes on to Rushvane after it.
PLAYER_LEFT_WHERE_IT_ENDS |= {0x04E}
# Torvy running off to the crowd: the story goes on to Orlumbra after it.
PLAYER_LEFT_WHERE_IT_ENDS |= {0x051}
# The close among the clouds puts Torvy back on the height without turning
# him: his story ends there, and the field is left.
PLAYER_LEFT_WHERE_IT_ENDS |= {0x052}
# Ryn's stand against the robot on the deck leaves her where the scene has
# got to: the story goes on to her fight with it at once.
PLAYER_LEFT_WHERE_IT_ENDS |= {0x071}
# The end of Ryn's story leaves her where her vow ends, the controls off: the
# finished story leaves the field.
PLAYER_LEFT_WHERE_IT_ENDS |= {0x072}
# Zibex boarding the plane at Cindrel: the clean-up puts him on his ledge
# but keeps the facing the scene last gave him, and the level change goes
# on from there.
PLAYER_LEFT_WHERE_IT_ENDS |= {0x017}

# Scenes that never wait and so can never be skipped: the crash movie's note
# shows its line for 90 frames in the window and ends at once.
UNSKIPPABLE = {0x06B}
# The black over Torvy's start in Jackorra waits 51 frames in all, short of
# the 60 before a skip is taken.
UNSKIPPABLE |= {0x058}
# Gub's crash movie's note is one of them.
UNSKIPPABLE |= {0x0E1}
# Torvy's too.
UNSKIPPABLE |= {0x053}
# Brakklod's crash movie's note, the same.
UNSKIPPABLE |= {0x09C}

# Scenes whose last sprites may outlive them, by design: before the Coilrax
# fight the wreckage rains on far below the arena until the clean-up frees
# its spawners, and the smoke of the pieces in flight fades after it.
SPRITES_LEFT = {0x024}

# What a scene makes that never draws, by design: 0x007's look target, an
# actor the heads and the camera follow, and 0x067's, which Ryn's eyes follow.
UNDRAWN = {0x007: {"actor1"}, 0x033: {"actor1"}, 0x067: {"actor1"}}

# Frames the played run allows after the stage select for a scene longer
# than the harness's default.
SETTLE = {0x008: 3200, 0x00D: 2600, 0x013: 2400, 0x02B: 2600, 0x033: 2600, 0x034: 2900, 0x039: 2800, 0x061: 4000, 0x062: 4000,
          0x063: 3000, 0x065: 6000, 0x068: 2800, 0x069: 4000, 0x06A: 6000, 0x080: 3600, 0x0B0: 2600, 0x0B7: 2600, 0x0BA: 4000, 0x0BB: 4000, 0x0D0: 3600, 0x0DC: 2800, 0x0DE: 4600, 0x0E2: 3000,
          0x0F3: 3000}
# Ryn back in Vellgrove with the bird's pendant.
SETTLE[0x06D] = 4000
# Graxol taking the bird's gem from Torvy's friends on the deck.
SETTLE[0x04B] = 3200
# Ryn shielding Q-702 from Torvy, 1,880 frames of waits and its twelve voices.
SETTLE[0x04C] = 3200
# The missile over the city, 3,445 frames of waits and its eleven lines.
SETTLE[0x04D] = 6500
# Ryn and the bird, 2,433 frames of waits, its timed lines and its voices.
SETTLE[0x0BF] = 6000
# Q-702's damaged memory over Orlumbra, 1,105 frames of waits and its lines.
SETTLE[0x0C3] = 3000
# The farewell on the deck, 2,800 frames of waits, its voices and walks.
SETTLE[0x0C2] = 5500
# The fallen robot and the freed birds, 2,700 frames of waits and the
# robot's motions and walk.
SETTLE[0x0C7] = 5500
# Ossra's saying in the past.
SETTLE[0x045] = 3400
# The birds set free at the end of her story.
SETTLE[0x072] = 4500
# Brakklod going for Zibex and Graxol's beam taking their gems.
SETTLE.update({0x08A: 3200, 0x08B: 4800, 0x08F: 2800, 0x091: 4800})
# Zibex's scenes of the fourth form and on the fortress's deck.
SETTLE.update({0x00B: 3600, 0x01A: 3000, 0x01B: 3000})
# The fortress falling before the last fight, 4,300 frames, and the gems'
# return after it, which the level starts once the first has ended.
SETTLE.update({0x0FD: 6500, 0x0FF: 8000})
# The machine's rise before the Coilrax fight and the flight to the sky.
SETTLE.update({0x024: 3000, 0x026: 3200})

# Ryn lifted away and the jungle's light, reached from their story saves:
# the menus take some 350 frames more than the stage select.
SETTLE.update({0x016: 2800, 0x01E: 2800})

# Frames before the end the late skip is pressed, for a scene whose last 30
# frames are its window's fade and close (which read no button): 0x0D1 fades
# its last line out and closes the window, 33 frames; Ryn shielding Q-702
# holds its clean-up 29 frames, silent, before it lets go. Graxol's taking
# of Gub's frog fades its last line out and closes the window after its
# last wait.
LATE_SKIP = {0x0D1: 50, 0x01B: 60, 0x0DE: 60}
# The wrong room fades its last line out, and the scene's end closes the
# window it never closes itself.
LATE_SKIP[0x0BE] = 50
# The damaged memory closes its last line's window and waits out the voice
# in its last frames.
LATE_SKIP[0x0C3] = 60
# The fortress boast ends on its last line's fade, which reads no button.
LATE_SKIP[0x101] = LATE_SKIP[0x111] = 60
# Four of the fortress's asides end on their line's fade or close too.
LATE_SKIP[0x120] = LATE_SKIP[0x122] = LATE_SKIP[0x130] = LATE_SKIP[0x140] = 60
# The arrival on the fortress ends on its last line's fade and waits out
# Zibex's voice, which read no button.
LATE_SKIP[0x100] = LATE_SKIP[0x110] = 90
# The alert called off fades its line out after its voice, reading no button.
LATE_SKIP[0x107] = LATE_SKIP[0x150] = 60

# Frames a skipped run goes on after its press, for a scene whose half-way
# press can fall where a line's window closes and the next one opens (about
# 20 frames each, which read no button), and whose skip then closes the
# window again: the shrine's news skipped half-way is seen 30 frames late.
LONG_SKIP_TAIL = {0x0F5: 110}
# Q-702's data search takes a skip only once its next line is up, up to 60
# frames after the press.
LONG_SKIP_TAIL[0x141] = 120

# The character a scene is played with where it is not its story's own
# (scene_run's row names the story's). The kit's updraft back to act 0 stands
# round Orlumbra act 1's entrance 0, where the stage select starts the field:
# Brakklod, standing in it through the harness's settle, is lifted to act 0
# while the great gem's scene plays (his story starts it on the act's first
# pass); Zibex is not lifted. An upgrade item's scene is played by the
# character the item is for.
CHARACTER = {0x080: 0, 0x168: 1, 0x169: 1, 0x16A: 2, 0x16B: 2, 0x16D: 4, 0x170: 3, 0x171: 3, 0x16E: 5, 0x16F: 5, 0x16C: 4}

# Polls at the place before the start, for a scene the story starts on the
# act's first frames, where the harness's settle would be too long: Orlumbra
# act 1's scenes of the final story. The stage select starts the act at its
# entrance 0, inside the kit's updraft back to act 0, which lifts a player
# who stays in it 20 frames: started after the usual settle, the scene has
# its place taken from under it (act 0 loads and its camera never shows the
# scene). 16 polls start it four frames into the act, before the lift.
SETTLE_POLLS = {0x0F3: 16, 0x0F5: 16, 0x0F9: 16}
# Brakklod setting the pieces at the shrine: his story starts it on the act's
# first pass too.
SETTLE_POLLS[0x091] = 16
# The great gem made whole and his closing words: his story starts them on
# the act's first pass too (the first plays some 2,000 frames).
SETTLE_POLLS[0x09D] = 16
SETTLE_POLLS[0x09F] = 16
# Torvy's crash movie's note, played by number at Orlumbra's station (act 0):
# the station's train calls its announcement 61 frames after the act has
# loaded unless a scene runs, and the note runs none, so after the usual
# settle the announcement was heard in the note. It starts once the
# announcement has been called.
SETTLE_POLLS[0x053] = 150
SETTLE[0x09D] = 3600

# Scenes the harness reaches the way a player does, by a recorded run's
# input (the module's script_text: its stage select and its keys); the game
# starts the scene itself. Gub has his frog back once he has landed it in
# the sixth fight and left the result screen.
BY_PLAY = {0x0DF: "murko6_frog_run"}
SETTLE[0x0DF] = 7000
# Gub sees his frog rising once he has run over the switch 20 on his way in
# the storage plant: the stage's own task starts the scene.
BY_PLAY[0x0D9] = "steamvault_gub_run"
# Graxol's taunt after Brakklod's second water fight: the recorded answers
# beat the creature, and the fight's exit plays the scene after the result.
BY_PLAY[0x088] = "murko2_run"
SETTLE[0x088] = 10000
# The ending follows the last fight once it is won and its result shown:
# the fight's recorded run plays the level's two opening scenes, wins the
# fight on the rides and shows the result (the scene starts some 12,700
# frames after the stage select) and the ending scene plays its 4,550 frames
# with the event camera, the fight's gone.
BY_PLAY[0x0FE] = "murko_final_run"
SETTLE[0x0FE] = 19000
# Runs that hold the screen over loads and fades before or during the scene
# (the fight's fades and its result): their shots name the scene's passes,
# turned into presented frames by the played run's trace.
HELD_PRESENTS = {0x0FE}
# Pictures that show a figure: the picture's offset, the offset of a picture
# of nearly the same view without it, and the least pixels in colours that
# picture lacks. The ending's last shot finds Zibex on the high place before
# his leap; once he has leapt the camera pulls back over the empty place.
FIGURE_SHOWN = {0x0FE: (4110, 4185, 300)}

# Scenes the harness reaches from a save of the kit's that resumes the story
# at the scene's own step (tools/datakit/zibex_story_saves.py): the menus'
# only file, adventure and the story's face, and the story's step starts
# the scene where the save has put him. Each name is the save's folder
# beside the kit's SYSTEM.
BY_SAVE = {0x02A: "SAVEDATA-zibex4-take-stock", 0x028: "SAVEDATA-zibex5-brakklod-blocks", 0x00B: "SAVEDATA-zibex5-gems-taken",
           0x00C: "SAVEDATA-zibex5-villain-flies-off", 0x011: "SAVEDATA-zibex6-fall",
           0x012: "SAVEDATA-zibex6-ryn-catches-up", 0x013: "SAVEDATA-zibex6-ryn-heads-for-the-park",
           0x014: "SAVEDATA-zibex7-lost-ryn", 0x015: "SAVEDATA-zibex8-ryn-carried-off",
           0x016: "SAVEDATA-zibex9-ryn-lifted", 0x029: "SAVEDATA-zibex10-plane-lands",
           0x01A: "SAVEDATA-zibex11-birds-gem", 0x01B: "SAVEDATA-zibex11-ryn-shields-q702",
           0x01D: "SAVEDATA-zibex11-villain-flees", 0x01E: "SAVEDATA-zibex12-jungle-light",
           0x021: "SAVEDATA-zibex13-in-the-past", 0x023: "SAVEDATA-zibex14-pod-leaves",
           0x026: "SAVEDATA-zibex15-to-the-sky"}
