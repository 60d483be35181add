#pragma once
// The slot rows of the boss levels' own kinds, for the stage start's
// "unbound" line and the drawing checks; each level's rows live in its
// folder's kind_slots.cpp:
// - murko/form0: the square's static pieces;
// - murko/form2: the hall's table and chandelier;
// - murko/form6: the smoke sources;
// - machines/stompax: the arena's decoration;
// - murko/final: the flooded city's cars, buildings, roads and props
//   (city_objects.cpp, beside the table that holds them).
void RegisterMurko0KindSlots();
void RegisterMurko2KindSlots();
void RegisterMurko6KindSlots();
void RegisterStompaxKindSlots();
void RegisterPerfectMurkoKindSlots();
