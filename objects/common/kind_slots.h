#pragma once
// The slot rows of the common kinds whose models only the common object data
// holds (rings, springs, boxes, the save point), of the ring groups, and of
// the kinds that draw nothing of their own (the invisible colliders): the
// stage start's "unbound" line speaks for them in every list that places
// them.
void RegisterCommonKindSlots();
