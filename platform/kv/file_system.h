#pragma once
// The library's own file layer: whole-file reads in 2048-byte sectors from
// the current folder (the data folder at start), and the walker over chunked
// images used by the texture readers.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kFileSectorSize = 2048;
constexpr uint32_t kFolderPathSize = 260;
constexpr uint16_t kFileStatusFree = 0xFFE5; // -27
constexpr int32_t kFileErrorBadRecord = -10;

struct FileHandleRecord {
    intptr_t handle = -1; // OS handle, -1 when free
    uint32_t offset = 0;  // offset of the pending read
    uint32_t readState = 0; // 1 while a read is pending
    uint32_t fileSize = 0;
    uint32_t bytesToRead = 0; // pumped reads
    uint32_t bytesDone = 0;
    void* buffer = nullptr;
};

struct LibraryFile {
    FileHandleRecord* handle = nullptr;
    uint32_t position = 0; // byte position of the next read
    uint32_t size = 0;
    uint32_t sectors = 0;
    uint32_t inUse = 0;
    uint16_t status = kFileStatusFree;
};

// The directory records are laid out and never read.
struct DirectoryRecord {
    uint8_t bytes[44];
};

struct FileSystemBlock {
    uint32_t fileCount = 0;
    DirectoryRecord* directories = nullptr;
    uint32_t directoryCount = 0;
    LibraryFile* files = nullptr;
};

int32_t kvFileSystemInit(uint32_t fileCount, FileSystemBlock* block, uint32_t directoryCount,
                         DirectoryRecord* directories);
void kvFileSystemExit();

LibraryFile* kvFileOpen(const char* name, uint32_t mode);
int32_t kvFileGetSectorCount(LibraryFile* file, uint32_t* out);
int32_t kvFileRead(LibraryFile* file, uint32_t sectors, void* buffer);
void kvFileClose(LibraryFile* file);
void kvFileResetRecord(LibraryFile* file);

// Reads a whole file into a library heap block of sectors x 2048 + 8 bytes;
// null when it cannot be opened or read. *size receives the file's length
// when size is not null. Free the block with kvFreeWholeFile.
void* kvReadWholeFile(const char* name, uint32_t* size = nullptr);
void kvFreeWholeFile(void* buffer);

void kvInitFileHandles(uint32_t count);
void kvCloseAllFileHandles();
void kvChangeFolder(const char* path);
const char* kvGetCurrentFolder();
int32_t kvFileExists(char* outPath, const char* name);
FileHandleRecord* kvOpenFileHandle(const char* name);
void kvStartFileRead(FileHandleRecord* record, void* buffer, uint32_t offset, uint32_t size);
void kvReadFileAt(FileHandleRecord* record, void* buffer, uint32_t offset, uint32_t size);
void kvPumpFileReads();
void kvCloseFileHandle(FileHandleRecord* record);
void kvFileFrameTick();

// Chunked images: {u32 tag, u32 size, size bytes}. The walker returns every
// chunk whose 8-byte head lies inside the image and stops (null) after one
// whose data runs past the end; readers take kvChunkBytes as its length.
struct ChunkIterator {
    const uint8_t* start = nullptr;
    const uint8_t* current = nullptr;
    const uint8_t* end = nullptr;
};

void kvChunkIterInit(ChunkIterator* it, const void* image, size_t size);
const uint8_t* kvChunkIterNext(ChunkIterator* it);
// Bytes of a chunk (head included) that lie inside the walked image.
size_t kvChunkBytes(const ChunkIterator* it, const uint8_t* chunk);
// Tag and data size of a chunk returned by the walker.
uint32_t kvChunkTag(const uint8_t* chunk);
uint32_t kvChunkSize(const uint8_t* chunk);
constexpr uint32_t kvMakeTag(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}
