#pragma once
// A recording device, a texture table and a scratch SYSTEM folder that is the
// working folder while it lives: a test writes the texture packs a level or a
// scene loads, and the game's own loaders read them into the game's lists.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/file_system.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv_texture_fixtures.h"
#include "support/test_temp_folder.h"

class PackFolder {
public:
    PackFolder() {
        std::filesystem::create_directories(folder_.path() / "SYSTEM");
        folder_.enter();
        kvSetDevice(&device_);
        table_.assign(kManagedTextureCount, ManagedTexture{});
        kvInitTextureManager(table_.data(), static_cast<uint32_t>(table_.size()));
        kvInitPaletteBanks();
        kvClearTextureStatus();
        kvFileSystemInit(8, &block_, 0, nullptr);
    }
    ~PackFolder() {
        for (ManagedTexture& t : table_)
            if (t.referenceCount) kvReleaseTextureImage(&t);
        kvFileSystemExit();
        kvInitTextureManager(nullptr, 0);
        kvSetDevice(nullptr);
    }
    PackFolder(const PackFolder&) = delete;
    PackFolder& operator=(const PackFolder&) = delete;

    // SYSTEM/<name>.PVM with `count` small one-coloured textures.
    void WritePack(const std::string& name, uint32_t count) const {
        std::vector<texfix::PackTexture> textures;
        for (uint32_t k = 0; k < count; ++k)
            textures.push_back(texfix::solidTexture(name + std::to_string(k), 7000 + k, static_cast<uint16_t>(k)));
        const texfix::Bytes b = texfix::pvm(textures);
        folder_.write("SYSTEM/" + name + ".PVM", std::string(b.begin(), b.end()));
    }
    host::gfx::RecordingDevice& Device() { return device_; }

private:
    TempFolder folder_;
    host::gfx::RecordingDevice device_;
    std::vector<ManagedTexture> table_;
    FileSystemBlock block_{};
};
