#pragma once
// The enemies' models, motions, actions and texture lists. The game's data
// gives none of them, so start-up binds a stand-in (core/draw/
// stand_in_models.h) into every slot the enemy kinds leave to the data; a
// slot already filled keeps what it holds. Each kind that reads such slots
// has a row naming them in the start-up binding's table
// (core/bind/slot_binding.h), which a stage start traces while one is empty.

// Registers the enemies' stand-in binder and their kinds' rows.
void RegisterEnemyModelBinding();
