# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads: GCC 12's win32
# thread model has no std::thread or std::mutex).
#   cmake -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The programs link statically, so they need no DLL beside them. Qt is the static one
# that scripts/build-windows-qt.sh builds; QMO_WIN_QT (environment) names another one,
# "none" none at all (for building that Qt itself).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QMO_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${QMO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QMO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QMO_MINGW}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Debian's MinGW zlib comes as a DLL import library and as a static one: the static.
set(ZLIB_USE_STATIC_LIBS ON)

set(QMO_WIN_QT_DEFAULT "/var/cache/qmoview/qt-6.4.2-mingw64-static-v1")
if(DEFINED ENV{QMO_WIN_QT})
  set(QMO_WIN_QT "$ENV{QMO_WIN_QT}")
else()
  set(QMO_WIN_QT "${QMO_WIN_QT_DEFAULT}")
endif()

# libpng: Debian has none for MinGW; the Qt carries its own static copy.
if(NOT QMO_WIN_QT STREQUAL "none" AND EXISTS "${QMO_WIN_QT}/lib/libQt6BundledLibpng.a")
  set(PNG_LIBRARY "${QMO_WIN_QT}/lib/libQt6BundledLibpng.a" CACHE FILEPATH "")
  set(PNG_PNG_INCLUDE_DIR "${QMO_WIN_QT}/include/QtPng" CACHE PATH "")
endif()

# Every prefix named in CMAKE_PREFIX_PATH (the Qt, scripts/windows-deps.sh's
# directory) holds Windows files and is searched as it is.
if(NOT QMO_WIN_QT STREQUAL "none")
  list(APPEND CMAKE_PREFIX_PATH "${QMO_WIN_QT}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${QMO_MINGW} ${CMAKE_PREFIX_PATH})
list(REMOVE_DUPLICATES CMAKE_PREFIX_PATH)
# Qt's moc, rcc and uic come from the host; Debian keeps its CMake files in the
# multiarch directory, where Qt does not look by itself.
set(QT_HOST_PATH /usr CACHE PATH "")
file(GLOB QMO_HOST_QT_CMAKE LIST_DIRECTORIES true /usr/lib/*-linux-gnu/cmake/Qt6HostInfo)
if(QMO_HOST_QT_CMAKE)
  list(GET QMO_HOST_QT_CMAKE 0 QMO_HOST_QT_CMAKE)
  get_filename_component(QMO_HOST_QT_CMAKE "${QMO_HOST_QT_CMAKE}" DIRECTORY)
  set(QT_HOST_PATH_CMAKE_DIR "${QMO_HOST_QT_CMAKE}" CACHE PATH "")
endif()

# ctest, test discovery and custom commands run the programs under Wine.
get_filename_component(QMO_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
set(CMAKE_CROSSCOMPILING_EMULATOR "${QMO_SOURCE_ROOT}/scripts/wine-run.sh")

# Programs from the host, libraries, headers and packages from the target only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
