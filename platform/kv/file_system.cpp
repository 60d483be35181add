/*
 * Reads files through two fixed tables: LibraryFile records hold a position and a sector count,
 * and each open one points to a FileHandleRecord that owns the descriptor. kvFileSystemInit has to
 * run first, since it sizes both tables and sets the current folder that relative names are joined
 * to. Reads either block (kvFileRead, kvReadFileAt) or are queued by kvStartFileRead and moved on
 * by kvPumpFileReads; a blocking read cancels a queued one on the same record. A loaded image can
 * then be walked with ChunkIterator, which works on memory alone.
 */
#include "platform/kv/file_system.h"

#include "host/os/files.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/callbacks.h"
#include "platform/kv/system.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Upper limit per record and kvPumpFileReads call; a 30000-byte read takes three calls: 12288,
// 12288 and 5424 bytes.
constexpr uint32_t kPumpPiece = 12288;

// Names are appended to this directly, so it has to end in a backslash; kvChangeFolder adds it.
char g_currentFolder[kFolderPathSize] = "";
FileHandleRecord* g_handles = nullptr;
uint32_t g_handleCount = 0;
FileSystemBlock* g_block = nullptr;

// The data folder named by the library settings; before kvInit has copied
// the names, the game's own data folder.
const char* dataFolder() {
    const char* folder = kvGetDataFolder();
    return (folder != nullptr && folder[0] != '\0') ? folder : ".\\SYSTEM";
}

// File images come from the library heap.
void* fileAlloc(size_t bytes) {
    return bytes > 0xFFFFFFFFu ? nullptr : kvMalloc(static_cast<uint32_t>(bytes));
}
void fileFree(void* p) {
    kvFree(p);
}

// Windows-style names are matched case-insensitively by the host layer.
std::string hostPath(const std::string& winPath) {
    return host::os::resolvePath(winPath).string();
}

// Full path of a name: itself when it starts with a drive letter, else the
// current folder followed by the name.
std::string fullPath(const char* name) {
    if (name[0] != '\0' && name[1] == ':') {
        return name;
    }
    return std::string(g_currentFolder) + name;
}

bool isDirectory(const std::string& winPath) {
    struct stat st;
    return ::stat(hostPath(winPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads size bytes at offset; the bytes read, or -1 on an I/O error.
int64_t readAt(int fd, void* buffer, uint32_t offset, uint32_t size) {
    uint8_t* dst = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    // One pread may deliver less than asked, so the loop goes on until size is reached or a zero
    // return marks the end of the file.
    while (done < size) {
        ssize_t n = ::pread(fd, dst + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<uint64_t>(n);
    }
    return static_cast<int64_t>(done);
}

void kvReadCompletion(intptr_t handle) {
    for (uint32_t i = 0; i < g_handleCount; ++i) {
        if (g_handles[i].handle == handle) g_handles[i].readState = 0;
    }
}

} // namespace

// Old records are closed first, or their descriptors would be lost with the array. New ones start
// with handle -1, which kvOpenFileHandle looks for.
void kvInitFileHandles(uint32_t count) {
    kvCloseAllFileHandles();
    g_handles = new FileHandleRecord[count];
    g_handleCount = count;
    std::snprintf(g_currentFolder, sizeof g_currentFolder, "%s", dataFolder());
}

void kvCloseAllFileHandles() {
    for (uint32_t i = 0; i < g_handleCount; ++i) kvCloseFileHandle(&g_handles[i]);
    delete[] g_handles;
    g_handles = nullptr;
    g_handleCount = 0;
}

// The block is kept by pointer, so it must stay valid until kvFileSystemExit, which frees its
// files array but not the directories the caller passed.
int32_t kvFileSystemInit(uint32_t fileCount, FileSystemBlock* block, uint32_t directoryCount,
                         DirectoryRecord* directories) {
    kvInitFileHandles(fileCount);
    block->fileCount = fileCount;
    block->directories = directories;
    block->directoryCount = directories ? directoryCount : 0;
    if (directories) std::memset(directories, 0, sizeof(DirectoryRecord) * directoryCount);
    block->files = new LibraryFile[fileCount];
    g_block = block;
    kvChangeFolder("\\");
    kvRegisterFrameCallback(kvFileFrameTick);
    return 0;
}

void kvFileSystemExit() {
    if (g_block) {
        // Files go before the handle table, because kvFileClose follows pointers into it.
        for (uint32_t i = 0; i < g_block->fileCount; ++i) kvFileClose(&g_block->files[i]);
        delete[] g_block->files;
        g_block->files = nullptr;
        g_block->fileCount = 0;
        g_block = nullptr;
    }
    kvCloseAllFileHandles();
    kvUnregisterFrameCallback(kvFileFrameTick);
}

void kvFileFrameTick() {}

const char* kvGetCurrentFolder() {
    return g_currentFolder;
}

void kvChangeFolder(const char* path) {
    if (path == nullptr || path[0] == '\0') return;
    std::string candidate;
    if (path[1] == ':') {
        candidate = path;
    } else if (path[0] == '\\') {
        candidate = std::string(g_currentFolder) + (path + 1);
    } else if (path[0] == '.' && path[1] == '.') {
        candidate = g_currentFolder;
        if (!candidate.empty() && candidate.back() == '\\') candidate.pop_back();
        size_t cut = candidate.rfind('\\');
        candidate = cut == std::string::npos ? std::string() : candidate.substr(0, cut);
    } else {
        candidate = std::string(g_currentFolder) + path;
    }
    if (candidate.empty() || !isDirectory(candidate)) return;
    if (candidate.back() != '\\') candidate += '\\';
    if (candidate.size() >= kFolderPathSize) return;
    std::memcpy(g_currentFolder, candidate.c_str(), candidate.size() + 1);
}

// outPath needs kFolderPathSize bytes and receives the full path even when the result is 0.
int32_t kvFileExists(char* outPath, const char* name) {
    if (outPath == nullptr || name == nullptr) return 0;
    std::string full = fullPath(name);
    std::snprintf(outPath, kFolderPathSize, "%s", full.c_str());
    // A folder does not open as a file for reading.
    int fd = ::open(hostPath(full).c_str(), O_RDONLY);
    if (fd < 0) return 0;
    struct stat st;
    const bool file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return file ? 1 : 0;
}

FileHandleRecord* kvOpenFileHandle(const char* name) {
    if (name == nullptr) return nullptr;
    FileHandleRecord* rec = nullptr;
    for (uint32_t i = 0; i < g_handleCount && !rec; ++i) {
        if (g_handles[i].handle == -1) rec = &g_handles[i];
    }
    if (!rec) return nullptr;
    int fd = ::open(hostPath(fullPath(name)).c_str(), O_RDONLY);
    if (fd < 0) return nullptr;
    struct stat st;
    // Sizes are 32-bit words; larger files are not library files.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFF000) {
        ::close(fd);
        return nullptr;
    }
    *rec = FileHandleRecord{};
    rec->handle = fd;
    rec->fileSize = static_cast<uint32_t>(st.st_size);
    return rec;
}

// Only notes the request, replacing one still pending; no byte moves until kvPumpFileReads. The
// buffer has to stay valid until readState is back to 0.
void kvStartFileRead(FileHandleRecord* record, void* buffer, uint32_t offset, uint32_t size) {
    if (record == nullptr || buffer == nullptr || size == 0 || record->handle == -1) return;
    record->readState = 1;
    record->offset = offset;
    record->bytesToRead = size;
    record->bytesDone = 0;
    record->buffer = buffer;
}

void kvPumpFileReads() {
    for (uint32_t i = 0; i < g_handleCount; ++i) {
        FileHandleRecord& r = g_handles[i];
        if (r.readState != 1) continue;
        uint32_t piece = std::min(kPumpPiece, r.bytesToRead - r.bytesDone);
        int64_t n = readAt(static_cast<int>(r.handle), static_cast<uint8_t*>(r.buffer) + r.bytesDone,
                           r.offset + r.bytesDone, piece);
        // Past the end or an error: the read is over, as a short read ends it.
        r.bytesDone = n > 0 ? r.bytesDone + static_cast<uint32_t>(n) : r.bytesToRead;
        if (r.bytesDone >= r.bytesToRead) kvReadCompletion(r.handle);
    }
}

void kvReadFileAt(FileHandleRecord* record, void* buffer, uint32_t offset, uint32_t size) {
    if (record == nullptr || buffer == nullptr || record->handle == -1) return;
    record->readState = 0;
    readAt(static_cast<int>(record->handle), buffer, offset, size);
}

// The -1 left behind makes a second close do nothing, so kvCloseAllFileHandles can pass over
// records kvFileClose has dealt with.
void kvCloseFileHandle(FileHandleRecord* record) {
    if (record == nullptr || record->handle == -1) return;
    record->readState = 0;
    ::close(static_cast<int>(record->handle));
    record->handle = -1;
}

LibraryFile* kvFileOpen(const char* name, uint32_t) {
    if (g_block == nullptr) return nullptr;
    for (uint32_t i = 0; i < g_block->fileCount; ++i) {
        LibraryFile* f = &g_block->files[i];
        if (f->inUse != 0) continue;
        FileHandleRecord* h = kvOpenFileHandle(name);
        if (!h) return nullptr;
        f->handle = h;
        f->inUse = 1;
        f->status = 0;
        f->position = 0;
        f->size = h->fileSize;
        // Rounds up: 5000 bytes give 7047 / 2048 = 3 sectors, an empty file gives 0. The 64-bit
        // sum cannot wrap.
        f->sectors = static_cast<uint32_t>((uint64_t{h->fileSize} + kFileSectorSize - 1) / kFileSectorSize);
        return f;
    }
    return nullptr;
}

int32_t kvFileGetSectorCount(LibraryFile* file, uint32_t* out) {
    if (file == nullptr || file->inUse == 0 || out == nullptr) return 0;
    *out = file->sectors;
    return 1;
}

// The buffer must hold sectors x 2048 bytes. A read that reaches the end of the file still returns
// 0 and leaves the rest of the buffer unwritten.
int32_t kvFileRead(LibraryFile* file, uint32_t sectors, void* buffer) {
    if (file == nullptr || buffer == nullptr || file->inUse == 0 || file->handle == nullptr) {
        return kFileErrorBadRecord;
    }
    const uint64_t bytes = uint64_t{sectors} * kFileSectorSize;
    if (bytes > 0xFFFFFFFFu) return kFileErrorBadRecord;
    file->handle->readState = 0;
    // A failed read is an error, not a buffer of whatever was there before.
    if (readAt(static_cast<int>(file->handle->handle), buffer, file->position, static_cast<uint32_t>(bytes)) < 0) {
        return -1;
    }
    // Stops at the file size: 3 sectors of a 5000-byte file move the position to 5000, not 6144.
    file->position = static_cast<uint32_t>(std::min<uint64_t>(file->position + bytes, file->size));
    return 0;
}

void kvFileResetRecord(LibraryFile* file) {
    *file = LibraryFile{};
}

void kvFileClose(LibraryFile* file) {
    if (file == nullptr) return;
    if (file->inUse != 0) kvCloseFileHandle(file->handle);
    kvFileResetRecord(file);
}

void* kvReadWholeFile(const char* name, uint32_t* size) {
    LibraryFile* f = kvFileOpen(name, 0);
    if (!f) return nullptr;
    void* buffer = nullptr;
    uint32_t sectors = 0;
    if (kvFileGetSectorCount(f, &sectors)) {
        // A 5000-byte file needs 3 x 2048 + 8 = 6152. Memory behind the file's last byte keeps
        // whatever the heap gave, so callers have to go by *size.
        buffer = fileAlloc(size_t{sectors} * kFileSectorSize + 8);
        if (buffer && kvFileRead(f, sectors, buffer) != 0) {
            fileFree(buffer);
            buffer = nullptr;
        }
        if (buffer && size) *size = f->size;
    }
    kvFileClose(f);
    return buffer;
}

void kvFreeWholeFile(void* buffer) {
    fileFree(buffer);
}

void kvChunkIterInit(ChunkIterator* it, const void* image, size_t size) {
    it->start = static_cast<const uint8_t*>(image);
    it->current = it->start;
    it->end = it->start ? it->start + size : nullptr;
}

// Builds the word from single bytes, low byte first, so the chunk needs no alignment and the
// result matches kvMakeTag on any host.
uint32_t kvChunkTag(const uint8_t* chunk) {
    return uint32_t{chunk[0]} | uint32_t{chunk[1]} << 8 | uint32_t{chunk[2]} << 16 | uint32_t{chunk[3]} << 24;
}

uint32_t kvChunkSize(const uint8_t* chunk) {
    return kvChunkTag(chunk + 4);
}

const uint8_t* kvChunkIterNext(ChunkIterator* it) {
    const uint8_t* c = it->current;
    if (c == nullptr) return nullptr;
    const size_t left = static_cast<size_t>(it->end - c);
    if (left < 8) {
        it->current = nullptr;
        return nullptr;
    }
    const size_t next = 8 + size_t{kvChunkSize(c)};
    // With 24 bytes left, a size of 8 steps 16 bytes on; a size of 16 ends exactly at 24, so this
    // chunk is the last. Comparing lengths avoids forming a pointer past the end.
    it->current = next < left ? c + next : nullptr;
    return c;
}

size_t kvChunkBytes(const ChunkIterator* it, const uint8_t* chunk) {
    if (chunk == nullptr || it->end == nullptr || chunk < it->start || chunk >= it->end) return 0;
    const size_t left = static_cast<size_t>(it->end - chunk);
    // A size of 100 with 24 bytes left gives 24. Below 8 bytes the size word is not read at all.
    return left < 8 ? left : std::min(left, 8 + size_t{kvChunkSize(chunk)});
}
