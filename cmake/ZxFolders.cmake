# Helpers shared by the folder libraries, the tests and the benchmarks.

set(ZX_FOLDER_TARGETS "")
set(ZX_E2E_FOLDER_TARGETS "")

# A read through a pointer of another type is an error: the optimiser may
# reorder it (gcc checks this; clang takes the flag and checks nothing, so
# scripts/test has gcc read the game's sources with it: scripts/check-aliasing).
function(zx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror=strict-aliasing)
endfunction()

# A top-level source folder becomes the static library zx_<folder>, holding
# every .cpp below it. Headers are included from the repository root:
#   #include "core/task.h"
function(zx_add_folder_library folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  if(NOT sources)
    # An empty folder still gives a linkable target.
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(zx_${folder} STATIC ${sources})
  target_include_directories(zx_${folder} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(zx_${folder} PUBLIC zx_thirdparty)
  zx_warnings(zx_${folder})
  if(ZX_FOLDER_PCH)
    # The standard headers most sources read, parsed once rather than once per
    # source: it about halves a source's compile. Every folder library is
    # compiled with the same flags, so the first one's header serves them all;
    # one header per folder cost a few seconds of processor time each and held
    # back each folder's sources until its own was built. A folder given
    # compile flags or definitions of its own needs a header of its own.
    get_property(pch_owner GLOBAL PROPERTY ZX_FOLDER_PCH_OWNER)
    if(pch_owner)
      target_precompile_headers(zx_${folder} REUSE_FROM ${pch_owner})
    else()
      target_precompile_headers(zx_${folder} PRIVATE
        <cstdint> <cstring> <cmath> <cstdio> <cstdlib> <algorithm> <array> <functional> <map> <memory>
        <string> <vector>)
      set_property(GLOBAL PROPERTY ZX_FOLDER_PCH_OWNER zx_${folder})
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      # Without its timestamp clang's header is cacheable by ccache.
      target_compile_options(zx_${folder} PRIVATE -Xclang -fno-pch-timestamp)
    endif()
  endif()
  set(ZX_FOLDER_TARGETS ${ZX_FOLDER_TARGETS} zx_${folder} PARENT_SCOPE)
  if(ZX_E2E_OPTIMISED)
    zx_add_e2e_library(${folder} "${sources}")
    set(ZX_E2E_FOLDER_TARGETS ${ZX_E2E_FOLDER_TARGETS} zx_${folder}_e2e PARENT_SCOPE)
  endif()
endfunction()

# zx_<folder>_e2e: the folder's sources once more, optimised and with the
# end-to-end runs' sanitizers only (ZX_E2E_OPTIMISED in CMakeLists.txt).
# Source properties (the heap guards, the paused-only check) hold for both.
function(zx_add_e2e_library folder sources)
  add_library(zx_${folder}_e2e STATIC ${sources})
  set_target_properties(zx_${folder}_e2e PROPERTIES ZX_E2E_BUILD ON)
  target_include_directories(zx_${folder}_e2e PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(zx_${folder}_e2e PUBLIC zx_thirdparty)
  target_compile_options(zx_${folder}_e2e PRIVATE ${ZX_E2E_COMPILE_OPTIONS})
  zx_warnings(zx_${folder}_e2e)
  if(ZX_FOLDER_PCH)
    # The optimised copies share a header of their own: their flags differ
    # from the test build's.
    get_property(pch_owner GLOBAL PROPERTY ZX_E2E_PCH_OWNER)
    if(pch_owner)
      target_precompile_headers(zx_${folder}_e2e REUSE_FROM ${pch_owner})
    else()
      target_precompile_headers(zx_${folder}_e2e PRIVATE
        <cstdint> <cstring> <cmath> <cstdio> <cstdlib> <algorithm> <array> <functional> <map> <memory>
        <string> <vector>)
      set_property(GLOBAL PROPERTY ZX_E2E_PCH_OWNER zx_${folder}_e2e)
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      target_compile_options(zx_${folder}_e2e PRIVATE -Xclang -fno-pch-timestamp)
    endif()
  endif()
endfunction()

# A program an end-to-end run plays: linked with the optimised copies of the
# folder libraries where the build has them, else with the libraries.
function(zx_add_e2e_program target)
  add_executable(${target} ${ARGN})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  if(ZX_E2E_OPTIMISED)
    set_target_properties(${target} PROPERTIES ZX_E2E_BUILD ON)
    target_compile_options(${target} PRIVATE ${ZX_E2E_COMPILE_OPTIONS})
    target_link_options(${target} PRIVATE ${ZX_E2E_LINK_OPTIONS})
    target_link_libraries(${target} PRIVATE ${ZX_ALL_E2E_LIBRARIES})
  else()
    target_link_libraries(${target} PRIVATE ${ZX_ALL_LIBRARIES})
  endif()
  zx_warnings(${target})
endfunction()
