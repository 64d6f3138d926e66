# Fails when a .cpp file under SRC is in no target of the build.
# Usage: cmake -DSRC=<source folder> -DBUILT=<file listing the built sources relative
# to SRC, one a line> [-DOTHER_SYSTEM=<suffix>] -P CheckSourcesBuilt.cmake
# OTHER_SYSTEM names the other system's side of the platform seam (Win32 on Linux,
# Posix on Windows): platform/*<suffix>.cpp files are that system's to build.
cmake_minimum_required(VERSION 3.25)
get_filename_component(SRC "${SRC}" ABSOLUTE)
file(STRINGS "${BUILT}" built)
file(GLOB_RECURSE sources RELATIVE "${SRC}" "${SRC}/*.cpp")
list(SORT sources)
set(missing "")
foreach(f IN LISTS sources)
  if(OTHER_SYSTEM AND f MATCHES "^platform/[^/]*${OTHER_SYSTEM}\\.cpp$")
    continue()
  endif()
  if(NOT "${f}" IN_LIST built)
    list(APPEND missing "${f}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "sources no target builds:\n  ${text}")
endif()
list(LENGTH sources n)
message(STATUS "all ${n} sources are built")
