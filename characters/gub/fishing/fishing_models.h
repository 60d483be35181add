#pragma once
// The fish's and the frogs' actions. The stage data leaves them to the
// program, so start-up binds stand-ins (core/draw/stand_in_models.h) into
// every action slot the fish kinds and the frogs read; the kinds' rows in
// the start-up binding's table (core/bind/slot_binding.h) name the slots.

// Registers the fishing stand-in binder and the fish and frog kinds' rows.
void RegisterFishingModelBinding();
