#pragma once
// Folders the tests read and write. They are compiled into one small object
// (test_paths.cpp) only, so that every other test object is the same in every
// checkout and comes from the compiler cache.
#include <filesystem>

namespace test_paths {

// The shared folder of outside reference data.
std::filesystem::path testData();
// Scratch output under the build folder.
std::filesystem::path output();
// The build folder of the tests (programs assembled at build time).
std::filesystem::path testsBuild();

} // namespace test_paths
