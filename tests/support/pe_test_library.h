#pragma once
// Builds 32-bit Windows DLLs from small C sources with the cross-compiler,
// so that the compiler, not the test, lays out the records and writes the
// relocations. A missing cross-compiler is a failure (scripts/deps installs
// it), never a skip.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace test_support {

constexpr const char* kCrossCompiler = "i686-w64-mingw32-gcc";
constexpr const char* kCrossObjdump = "i686-w64-mingw32-objdump";

// Writes source to folder/name.c and compiles it into folder/<dll>; the DLL's
// path, or empty with a test failure recorded.
inline std::filesystem::path buildTestDll(const std::filesystem::path& folder, const std::string& dll,
                                          const std::string& source) {
    const auto stem = std::filesystem::path(dll).stem().string();
    const auto c = folder / (stem + ".c");
    const auto out = folder / dll;
    std::filesystem::create_directories(out.parent_path());
    std::ofstream(c) << source;
    const std::string command = std::string(kCrossCompiler) + " -shared -s -O1 -o '" + out.string() + "' '" +
                                c.string() + "' 2>'" + (folder / (stem + ".log")).string() + "'";
    const int rc = std::system(command.c_str());
    if (rc != 0) {
        ADD_FAILURE() << kCrossCompiler << " failed (" << rc << ") building " << dll
                      << "; scripts/deps installs gcc-mingw-w64-i686";
        return {};
    }
    return out;
}

// The output of a command, or empty with a failure recorded.
inline std::string commandOutput(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return text;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    if (pclose(pipe) != 0) ADD_FAILURE() << command << " failed";
    return text;
}

} // namespace test_support
