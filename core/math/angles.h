#pragma once
// The three ways the game measures a turn about the vertical, as three types
// that do not mix: each is a 16-bit angle (65536 per turn) held in 32 bits,
// and one kind becomes another only through the named conversions below.
//
// - PlayerYaw: a player's rotation y, and any angle measured like it: the
//   direction (cos a, 0, sin a), i.e. atan2(z, x). A player's forward (his
//   +x) points along it.
// - ObjectYaw: an object's rotation y as kvRotateY turns it: its local +x
//   goes to (cos a, 0, -sin a) and its local +z to (sin a, 0, cos a).
// - Heading: the direction (sin h, 0, cos h), i.e. atan2(dx, dz); the
//   "quarter turn less the yaw" of the player setters is this kind.
//
// The conversions keep each formula in its own kind: a player yaw from a
// heading is 0x4000 - heading, as the player setters store it.
#include <cstdint>

#include "platform/kv/math.h"

// The arc tangent of y over x in angle units, truncated toward zero
// (game_math.cpp, with the other angle helpers).
int32_t AngleOfAtan2(float y, float x);

class Heading;
class PlayerYaw;
class ObjectYaw;

class Heading {
public:
    constexpr explicit Heading(int32_t units) : units_(units) {}
    // The heading of a horizontal direction (x, z); a zero vector gives 0.
    static Heading FromDirection(float dx, float dz) { return Heading(AngleOfAtan2(dx, dz) & 0xFFFF); }
    // The way a player with this yaw faces.
    static constexpr Heading FromPlayerYaw(PlayerYaw yaw);
    // Where an object's local +z points: the yaw itself.
    static constexpr Heading OfObjectZ(ObjectYaw yaw);
    // Where an object's local +x points: a quarter turn past its yaw.
    static constexpr Heading OfObjectX(ObjectYaw yaw);

    constexpr int32_t Units() const { return units_; }
    // The unit vector (sin h, 0, cos h).
    Vec3 Direction() const { return {kvSin(units_), 0.0f, kvCos(units_)}; }
    constexpr Heading Turned(int32_t by) const { return Heading(units_ + by); }
    constexpr Heading Reversed() const { return Heading(units_ + 0x8000); }

private:
    int32_t units_;
};

class PlayerYaw {
public:
    constexpr explicit PlayerYaw(int32_t units) : units_(units) {}
    // The yaw facing a horizontal direction (x, z); a zero vector gives 0.
    static PlayerYaw FromDirection(float dx, float dz) { return PlayerYaw(AngleOfAtan2(dz, dx) & 0xFFFF); }
    // The yaw facing along a heading: 0x4000 - heading.
    static constexpr PlayerYaw FromHeading(Heading h) { return PlayerYaw(0x4000 - h.Units()); }
    // The yaw facing where an object's local +x points: its yaw negated.
    static constexpr PlayerYaw AlongObjectX(ObjectYaw yaw);

    constexpr int32_t Units() const { return units_; }
    // The unit vector (cos a, 0, sin a).
    Vec3 Direction() const { return {kvCos(units_), 0.0f, kvSin(units_)}; }
    constexpr PlayerYaw Turned(int32_t by) const { return PlayerYaw(units_ + by); }
    constexpr PlayerYaw Reversed() const { return PlayerYaw(units_ + 0x8000); }

private:
    int32_t units_;
};

class ObjectYaw {
public:
    constexpr explicit ObjectYaw(int32_t units) : units_(units) {}
    // The yaw that turns local +x onto a horizontal direction (x, z).
    static ObjectYaw XToward(float dx, float dz) { return ObjectYaw(AngleOfAtan2(-dz, dx) & 0xFFFF); }
    // The yaw that turns local +z onto a heading: the heading itself.
    static constexpr ObjectYaw ZAlong(Heading h) { return ObjectYaw(h.Units()); }
    // The yaw that turns local +x to where a player with this yaw faces.
    static constexpr ObjectYaw XAlong(PlayerYaw yaw) { return ObjectYaw(-yaw.Units()); }

    constexpr int32_t Units() const { return units_; }
    // Where local +x goes: (cos a, 0, -sin a).
    Vec3 XDirection() const { return {kvCos(units_), 0.0f, -kvSin(units_)}; }
    // Where local +z goes: (sin a, 0, cos a).
    Vec3 ZDirection() const { return {kvSin(units_), 0.0f, kvCos(units_)}; }
    constexpr ObjectYaw Turned(int32_t by) const { return ObjectYaw(units_ + by); }

private:
    int32_t units_;
};

constexpr Heading Heading::FromPlayerYaw(PlayerYaw yaw) { return Heading(0x4000 - yaw.Units()); }
constexpr Heading Heading::OfObjectZ(ObjectYaw yaw) { return Heading(yaw.Units()); }
constexpr Heading Heading::OfObjectX(ObjectYaw yaw) { return Heading(yaw.Units() + 0x4000); }
constexpr PlayerYaw PlayerYaw::AlongObjectX(ObjectYaw yaw) { return PlayerYaw(-yaw.Units()); }

// The signed turn (-0x8000 .. 0x7FFF) from a to b, within one kind.
constexpr int32_t TurnBetween(Heading a, Heading b) {
    return static_cast<int16_t>(static_cast<uint16_t>(b.Units() - a.Units()));
}
constexpr int32_t TurnBetween(PlayerYaw a, PlayerYaw b) {
    return static_cast<int16_t>(static_cast<uint16_t>(b.Units() - a.Units()));
}
