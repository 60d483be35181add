#pragma once
// The models of Lumifair's own enemy and cart: the jelly blob's part
// motions and jelly body, the cart's bodies, wheels, wreck pieces and empty
// marker. The level data leaves them to the program, so start-up binds
// stand-ins (core/draw/stand_in_models.h) where the data would put them;
// the kinds' rows in the start-up binding's table (core/bind/slot_binding.h)
// name the slots.

// Registers the stand-in binder and the "E BUYON" and "E CART" rows.
void RegisterLumifairModelBinding();
