// What Torvy's scenes share.
#include "events/scripts/torvy/torvy_scene_kit.h"

#include "core/bind/bound_exports.h"
#include "core/bind/program_data.h"
#include "events/event_camera.h"
#include "events/event_tables.h"

namespace {

// The event records lie in the table body by body: Zibex's 79 first,
// then Torvy's 59, each counted from 01.
constexpr int32_t kZibexFirstRecord = 0, kZibexRecords = 79;
constexpr int32_t kTorvyFirstRecord = 79, kTorvyRecords = 59;

const Action* Record(int32_t first, int32_t count, int32_t number) {
    if (number < 1 || number > count) return nullptr;
    return &EventObjectActions[first + number - 1];
}

} // namespace

const Action* TorvyEvMotion(int32_t number) { return Record(kTorvyFirstRecord, kTorvyRecords, number); }
const Action* ZibexEvMotion(int32_t number) { return Record(kZibexFirstRecord, kZibexRecords, number); }

// Without the libraries loaded there is no table: the actor keeps its pose.
const Action* TorvyLibraryAction(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___FENNO_ACTIONS", entry) : nullptr;
}
const Action* ZibexLibraryAction(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___ZIBEX_ACTIONS", entry) : nullptr;
}

TexList* TorvyTexlist() { return ProgramTexlist("FENNO"); }
TexList* ZibexTexlist() { return ProgramTexlist("ZIBEX"); }

void EventShot(uint8_t curve, int32_t frames, float x, float y, float z, int32_t ax, int32_t ay, int32_t az) {
    EV_CameraMoveA(curve, frames, x, y, z);
    EV_CameraMoveB(curve, frames, ax, ay, az);
}
