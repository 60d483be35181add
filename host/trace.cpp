/*
 * Writes trace lines to one process-wide file, opened by the first write. Each public call that
 * touches the sink holds its lock, and ZX_TRACE is read at most once. An open that fails turns
 * tracing off instead of being retried at each event. The current frame lives in an atomic outside
 * the lock, so setFrame and frame never wait for a write.
 */
#include "host/trace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace host::trace {

namespace {

struct Sink {
    std::mutex lock;
    bool resolved = false;
    std::string path;
    std::FILE* file = nullptr;
    bool failed = false;

    // Under the lock.
    void resolve() {
        if (resolved) return;
        const char* text = std::getenv("ZX_TRACE");
        path = text ? text : "";
        resolved = true;
    }
    void close() {
        if (file) std::fclose(file);
        file = nullptr;
        failed = false;
    }
};

Sink& sink() {
    static Sink s;
    return s;
}

} // namespace

bool enabled() {
    Sink& s = sink();
    std::lock_guard<std::mutex> hold(s.lock);
    s.resolve();
    return !s.path.empty() && !s.failed;
}

void write(uint64_t frame, std::string_view topic, std::string_view text) {
    Sink& s = sink();
    std::lock_guard<std::mutex> hold(s.lock);
    s.resolve();
    if (s.path.empty() || s.failed) return;
    if (!s.file) {
        s.file = std::fopen(s.path.c_str(), "w");
        if (!s.file) {
            std::fprintf(stderr, "trace: cannot write %s\n", s.path.c_str());
            s.failed = true;
            return;
        }
    }
    // The lengths are passed along because a string_view need not end in a zero byte.
    std::fprintf(s.file, "%llu %.*s %.*s\n", static_cast<unsigned long long>(frame), int(topic.size()),
                 topic.data(), int(text.size()), text.data());
    std::fflush(s.file);
}

namespace {
std::atomic<uint64_t> currentFrame {0};
} // namespace

void setFrame(uint64_t frame) { currentFrame = frame; }
uint64_t frame() { return currentFrame; }

void event(std::string_view topic, std::string_view text) { write(currentFrame, topic, text); }

void detach() {
    Sink& s = sink();
    std::lock_guard<std::mutex> hold(s.lock);
    s.file = nullptr;
    s.path.clear();
    // Keeps a later write from reading ZX_TRACE again and starting the file afresh.
    s.resolved = true;
}

void setFileForTest(const std::string& path) {
    Sink& s = sink();
    std::lock_guard<std::mutex> hold(s.lock);
    s.close();
    s.path = path;
    s.resolved = true;
}

} // namespace host::trace
