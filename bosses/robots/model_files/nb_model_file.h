#pragma once
// The robots' model files: an image read whole, relocated in place
// (enemies/misc/model_file_relocation.h) and read into native object nodes,
// models, meshes, motions and actions. A file comes from outside: every
// reference must name a whole record of its own kind (a node word a node of
// an object chunk, a model word a model record, ...), every array it names
// must fit in the image, and a bad file is refused with a reason.
//
// The private-heap copies of the models that the drawing library prepares
// device buffers for are made here too: one heap per fight, destroyed whole.
//
// nb_model_file.cpp: the reader; nb_model_copies.cpp: the copies.
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kv/model.h"
#include "platform/sound/sound_banks.h"

// A loaded model file: its relocated image and what was read from it.
struct NbModelFile {
    uint8_t* image = nullptr;   // the relocated file, in the fight's buffer
    uint32_t size = 0;
    // Record starts of each kind, found by walking the chunks.
    std::unordered_map<uint32_t, uint32_t> nodeRecords;   // offset -> 1
    std::unordered_map<uint32_t, uint32_t> modelRecords;  // offset -> 1
    std::unordered_map<uint32_t, uint32_t> meshRecords;   // offset -> records left in its sub-chunk
    std::unordered_map<uint32_t, uint32_t> motionRecords; // offset -> 1
    struct KeyGroup {
        uint32_t kinds;   // key lists per node record
        uint32_t records; // node records in the group
    };
    std::unordered_map<uint32_t, KeyGroup> keyGroups; // first node record -> group
    // The native records, by the offset they were read from.
    std::unordered_map<uint32_t, ObjectNode*> nodes;
    std::unordered_map<uint32_t, Model*> models;
    std::unordered_map<uint32_t, Motion*> motions;
    std::unordered_map<const Model*, uint32_t> modelOffsets;
    std::deque<ObjectNode> nodeStore;
    std::deque<Model> modelStore;
    std::deque<Motion> motionStore;
    std::deque<std::vector<ModelMesh>> meshStore;
    std::deque<std::vector<MotionKeyEntry>> keyStore;
    std::string error; // why the file was refused
};

// Relocates `image` and indexes its records; false (with file.error) for a
// file that is refused. The image must stay where it is while `file` is used.
bool OpenNbModelFile(NbModelFile& file, uint8_t* image, uint32_t size);
// Forgets every record read (the image is the caller's).
void CloseNbModelFile(NbModelFile& file);

// The native node tree, model or motion at a file offset; null (with
// file.error) when the offset names no record of that kind or what it
// refers to is bad. Reading the same offset twice gives the same record.
ObjectNode* NbObjectAt(NbModelFile& file, uint32_t offset);
Model* NbModelAt(NbModelFile& file, uint32_t offset);
Motion* NbMotionAt(NbModelFile& file, uint32_t offset);
// The file offset a model was read from (-1 for one not read from the file).
int64_t NbModelOffset(const NbModelFile& file, const Model* model);

// ---- private-heap copies ----

// A model of the file whose copy also becomes the model of a template node.
struct NbTemplateModel {
    uint32_t modelOffset;
    ObjectNode* node;
};

// The copies of one fight: the heap that holds them and the copies made in
// the current pass (a model reached again through them is not copied twice).
struct NbModelCopies {
    PrivateHeapRecord heap{};
    std::vector<Model*> table;
    uint32_t copiesFlag = 0; // 1 while the copies and their device buffers exist
};

// The copy pass: every tree of `roots` (file node offsets, in order) gets its
// models copied into the private heap, then device buffers prepared.
void CopyModelToPrivateHeap(NbModelFile& file, NbModelCopies& copies, std::span<const uint32_t> roots,
                            std::span<const NbTemplateModel> templates);
Model* CopyModelRecordToPrivateHeap(NbModelFile& file, NbModelCopies& copies, Model* model,
                                    std::span<const NbTemplateModel> templates);
void CopyTreeModelsToPrivateHeap(NbModelFile& file, NbModelCopies& copies, ObjectNode* node,
                                 std::span<const NbTemplateModel> templates);
// Releases the device buffers of the listed trees and destroys the heap;
// clears the flag either way. Harmless twice.
void ReleaseModelCopies(NbModelFile& file, NbModelCopies& copies, std::span<const uint32_t> roots);
