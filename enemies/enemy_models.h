#pragma once
// The enemies' models, motions, actions and texture lists. The game's data
// gives none of them, so start-up binds a stand-in (core/draw/
// stand_in_models.h) into every slot the enemy kinds leave to the data; a
// slot already filled keeps what it holds. Each kind that reads such slots
// has a row naming them in the start-up binding's table
// (core/bind/slot_binding.h), which a stage start traces while one is empty.

struct TexList;

// The lists the snowman's and the tracked charger's stand-ins draw with: the
// stage that places them loads them from the packs "E_SMAN" and "E_KAD".
extern TexList EnemySmanPackTexlist;
extern TexList EnemyKadroPackTexlist;

// Registers the enemies' stand-in binder and their kinds' rows.
void RegisterEnemyModelBinding();
