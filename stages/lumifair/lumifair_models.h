#pragma once
// The models of Lumifair's own enemy and cart: the jelly blob's part
// motions and jelly body, the cart's bodies, wheels, wreck pieces and empty
// marker; and the space tunnel's scenery and props, which the cart race
// shares. The level data leaves them to the program, so start-up binds
// stand-ins (core/draw/stand_in_models.h) where the data would put them;
// the kinds' rows in the start-up binding's table (core/bind/slot_binding.h)
// name the slots.

// Registers the stand-in binder and the rows of "E BUYON", "E CART" and the
// space tunnel's kinds.
void RegisterLumifairModelBinding();
