#pragma once
// On the altar by the water Ossra begs Brakklod to lead her people away
// before her father comes; rings spread on the water as she speaks to those
// in it, five of her people come up to her, she reassures them and walks
// off resolved, and the screen turns white with the hum.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv008FOssraSlot = 2;
constexpr int kEv008FPeople = 5;
// Where the scene stands Brakklod, facing 0x8A83, and Ossra, turned 0x71BE.
constexpr Vec3 kEv008FBrakklodAt = {10.49f, 90.00f, 91.11f};
constexpr int32_t kEv008FBrakklodHeading = 0x8A83;
constexpr Vec3 kEv008FOssraAt = {0.40f, 90.00f, 48.03f};
// Her people, and the middle of them her eyes go to as they come up.
constexpr Vec3 kEv008FPeopleAt[kEv008FPeople] = {
    {15.95f, 92.00f, 50.15f}, {16.04f, 92.00f, 46.17f}, {7.85f, 92.00f, 52.52f},
    {3.98f, 92.00f, 50.32f}, {11.28f, 92.00f, 59.23f}};
constexpr Vec3 kEv008FPeopleMiddle = {11.0f, 95.0f, 51.7f};
// Where she walks off to once she has reassured them.
constexpr Vec3 kEv008FOssraWalksTo = {1.97f, 90.00f, 88.99f};

struct Ev008FWork {
    EventTaskRef people[kEv008FPeople];
};
extern Ev008FWork Ev008F;

extern const EventMessageTable<10> Ev008FLines;
extern const EventHeader Ev008FHeader;
void Ev008FMain(int32_t mode);
// Binds the scene's packs and her people's motion; after the libraries.
void BindEv008F();
