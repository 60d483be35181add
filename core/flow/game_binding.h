#pragma once
// The game folders' tables, slot binders and kinds' rows, registered with the
// start-up binding (core/bind/slot_binding.h) before its initialisers run:
// every program that starts the game calls this first. Calling it again
// changes nothing.
void InstallGameBinding();
