#pragma once
// How a creature's gene comes into being: at random for a new creature, from
// two parents, from a creature record received over the handheld link, and
// as the first creature of a new garden. Every draw is the game's random
// generator scaled to [0, 1).
#include <cstdint>

struct Task;

struct MopiEmotionBlock;
struct MopiGene;
struct MopiRecord;

// What the gene routines read of a creature record received over the link.
struct MopiTransferRecord {
    uint8_t sourceTexture;   // byte 1: the texture kind of a converted record
    uint8_t textureCode;     // byte 26: 1-11 a texture kind, else none
    uint8_t grades[8];       // bytes 40-47: the stat grades
};

void AL_CreateGene(MopiGene* gene);
// A random gene whose first three traits are replaced by small signed
// values: the first creature of a new garden.
void AL_InitNewMopiRecord(MopiGene* gene);
// Each allele of the child from one of its parent's two, A's allele 0 and
// B's allele 1.
void AL_InheritGene(const MopiGene* parentA, const MopiGene* parentB, MopiGene* child);
// The child of two creatures' genes, A's first.
void AL_BreedGene(Task* creatureA, Task* creatureB, MopiGene* child);
void AL_GeneFromTransferRecord(MopiGene* gene, const MopiTransferRecord& received);
void AL_ConvertTransferRecord(MopiGene* gene, const MopiTransferRecord& source);

// The creature's starting qualities in its record from its gene, which is
// then marked expressed. An expressed trait is held to -100..100.
void AL_ExpressGene(MopiGene* gene, MopiRecord* record);
// Rebirth: part of what the creature became goes back into its gene, which
// is expressed into the record again.
void AL_RebirthMopiRecord(MopiGene* gene, MopiRecord* record);
// One stat grade up a step by the creature's type (8-22), in gene and record.
void AL_RaiseGradeForType(MopiGene* gene, MopiRecord* record);
// NOURISH, CONDITN and THIRSTY at their starting values.
void AL_InitNeedWords(MopiEmotionBlock* block);
// Trait value of an allele: (allele - 2) x 40, held to -100..100.
int8_t AL_TraitFromAllele(int8_t allele);
