#pragma once
// The creature garden: the game levels 39 to 42 seen from inside, a small
// world of its own with three gardens, an entrance, a going-out room, a
// black market and a race, between which the player moves by restarting the
// level. What lives where:
//
//   core/main_task     the module prolog and epilog, the level task (its
//                      states), stage changes, leaving, arrival points, the
//                      creature or egg carried from stage to stage
//   core/stages        the stage table, texture-pack groups, stage-library
//                      slots (the third garden's time-of-day library),
//                      creature palettes, the gardens' own land
//   core/world_registry  entries by kind through which garden tasks find,
//                      link and command each other; the ground-cell grids
//   core/save_file     the garden file's image, its check, a new garden,
//                      what a stage change stores, the item lists
//   core/card          the garden file on disk (read whole, kept as ".bad"
//                      when damaged, written through a temporary file) and
//                      the link manager
//   ui/save_dialogs    the load and save dialogs and the action prompts
//   ui/text            glyphs, the glyph cache, layout and message files
//   ui/message_window  the typing and scrolling message window
//   ui/ring_counter    the rolling ring counter of the menus
//   ui/menu_widgets    the menus' list cursor and the water's coordinate
//                      scroller
//   ui/panels          framed, ornamented and selectable panels
//   ui/hint_reader     the list of the garden's explanations and its pages
//   creature/genes     how a creature's gene is made: at random, from two
//                      parents, from a record received over the link
//   creature/mopi_task the creature task (its work record, creation from a
//                      save record, exec and display) and its behaviour slot
//   creature/emotions  emotions, needs, traits, stats, life and ageing
//   creature/motion    the motion controller of creatures, animals and eggs
//   creature/movement  the movement record, land contact and ground shadow
//   creature/body      the body's nodes, colours, shape, type and drawing
//   creature/face      eyes, mouth, blink, the expression and head symbol
//   creature/behaviour reactive checks, idle, wander, the choice of the
//                      next behaviour and what a creature perceives
//   creature/sleep     drowsing, the deep sleep and the nap
//   creature/eating    going for a fruit and eating it; walking and turning steps
//   creature/stand_ins the program's own bodies, motions and motion table,
//                      costumes, medals, fruit, eggs and the fruit tree
//   items/item_table   item ids and the eggs', fruit's and hats' info records
//   items/fruit_hats   fruit and hats lying, held, thrown, carried and eaten;
//                      the hold protocol of everything a creature carries
//   items/fruit_trees  the gardens' five trees a garden and their fruit
//   items/eggs         eggs and their hatching
//   items/animals      the small animals and the pickup receiver
//   objects/entrance   the entrance hall: its camera, scenery and the
//                      race-entry menu with its widgets and creature choice
//   race/race          the race record, its states, records and results
//   race/lanes         lanes, the course's paths and land, the running order
//   race/participants  the racing bodies, their actions and creatures
//   race/race_display  the race camera, director, clock, strip and signs
//   race/entrants      the participant descriptors and the entry set-up
//   objects/garden_places  what the gardens share: transporter pads, the
//                      transfer machine, the water, the garden camera, the
//                      first garden's doors, market door and sign
//   objects/garden_hint_box  the first garden's own hint box
//   objects/black_market  the black market's stock and when it is drawn
