# Cross build for 64-bit Windows with mingw-w64 (posix thread model, for std::thread and
# std::mutex), linked statically so the program needs only the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KOLTA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KOLTA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KOLTA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KOLTA_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KOLTA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The C library keeps M_PI and its kin behind this name in strict standard mode.
set(CMAKE_C_FLAGS_INIT "-D_USE_MATH_DEFINES")
set(CMAKE_CXX_FLAGS_INIT "-D_USE_MATH_DEFINES")
# Libraries cross-built for this target (scripts/windowsdeps.sh) are found there too.
if(KOLTA_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${KOLTA_WINDOWS_DEPS})
  set(ENV{PKG_CONFIG_LIBDIR} ${KOLTA_WINDOWS_DEPS}/lib/pkgconfig)
endif()
