#pragma once
// The garden's loose objects, which the player carries, throws and sets
// down and the creatures take, carry, eat and wear. What lives where:
//
//   item_table     item ids and the info records of eggs, fruit and hats
//                  (prices, emblems the market waits for, their messages)
//   fruit_hats     the fruit and hat objects: creation from the saved
//                  lists, their states (falling in, at rest, moving, held
//                  by the player, with a creature), the release by the
//                  player, eating, drawing; and the hold protocol by which a
//                  creature carries an object in front of its hands
//   fruit_trees    the five trees of each garden: water, age, fruit
//   eggs           eggs lying, carried and shaken, and their hatching
//   animals        the small animals: the pickup receiver that lets them
//                  out of the player, their wander, swim and jumps, the
//                  player's hand, a creature's hold, their packs
