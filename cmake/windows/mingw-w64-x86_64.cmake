# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread and
# C++20 coroutines). CIRAVO_WINDOWS_PREFIX names the folder that holds the libraries built for
# Windows (QCoro, QtKeychain, SQLite, libcurl) and CIRAVO_WINDOWS_QT the Qt built for Windows;
# scripts/windows sets both.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(DEFINED ENV{CIRAVO_WINDOWS_PREFIX})
  set(CIRAVO_WINDOWS_PREFIX "$ENV{CIRAVO_WINDOWS_PREFIX}" CACHE PATH "Libraries built for Windows")
endif()
if(DEFINED ENV{CIRAVO_WINDOWS_QT})
  set(CIRAVO_WINDOWS_QT "$ENV{CIRAVO_WINDOWS_QT}" CACHE PATH "Qt built for Windows")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CIRAVO_WINDOWS_PREFIX} ${CIRAVO_WINDOWS_QT})
# Programs (moc, rcc, qmlcachegen) come from the build machine; libraries and headers only from
# the Windows folders, never from /usr.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test programs run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
