#pragma once
// The start-up binding of the event models and actors
// (events/objects/actors/actor_models.h): stand-ins built in the program.
void RegisterEventActorBinding();
