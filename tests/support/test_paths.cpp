/*
 * Hands out the build's folder settings as paths; callers must create missing folders themselves.
 */
#include "support/test_paths.h"

namespace test_paths {

std::filesystem::path testData() { return ZX_TESTDATA_DIR; }
std::filesystem::path output() { return ZX_TEST_OUTPUT_DIR; }
std::filesystem::path testsBuild() { return ZX_TESTS_BUILD_DIR; }

} // namespace test_paths
