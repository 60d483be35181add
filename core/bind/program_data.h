#pragma once
// Records of the program that the start-up bound tables mix with library
// records: texture lists named by their packs, motions, object trees and
// land tables.
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "core/bind/land_records.h"

// The program's texture list for a pack name: a character's list from its
// texture set where the name is a character pack, else the program list of
// that name (one list per name, shared by every table that names it). The
// pack loader sizes a program list from its pack when it loads. Null for a
// name the program has no list for.
TexList* ProgramTexlist(const char* packName);

// The program's list that names its own textures, by the name of its first
// texture ("620000": the three splash textures; "w_wave"; "s_vnc_wt00": the
// castle's fourteen water pictures, the list of the pack "SK_WATER"). Null
// for a name no list starts with.
TexList* ProgramNamedTexlist(const char* firstTexture);

// A motion of the program: a held pose of the given length, which moves no
// node and reads no key.
Motion* ProgramMotion(int n);
constexpr int kProgramMotionCount = 48;

// Small object trees of the program, eight nodes each: the root with three
// siblings, the first with two children, the others with one, so that
// fixed walks from the root reach every node.
ObjectNode* ProgramTree(int n);
constexpr int kProgramTreeCount = 8;

// Land tables of the program for the levels whose land is not in a
// library: empty tables that load no textures.
LandTable* ProgramLandTable(int n);
constexpr int kProgramLandTableCount = 18;
