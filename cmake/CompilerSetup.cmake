# Warnings, ccache and the sanitizer switch shared by every target.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # ccache caches sources built with a precompiled header only when told that the header's macros and time
  # stamps may be ignored (it still hashes the header itself).
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
      ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra -Wpedantic)

include(Batches)
include(HeaderCheck)
include(Fuzz)

# mold links the many test programs several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=mold PEDALWICK_LINKER_MOLD)
if(PEDALWICK_LINKER_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

if(PEDALWICK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Test code is compiled for building speed: light optimisation and line tables only. What it tests (the core
# and the application library) keeps the build type's flags.
set(PEDALWICK_TEST_COMPILE_OPTIONS -O1 -g1)

# Gives each source of `sources` that names one of the given NAME=VALUE definitions that definition. Folders
# of this tree stay out of every other object's command line, so clones in other folders share those objects
# through the compiler cache.
function(pedalwick_define_where_used sources)
  foreach(source ${sources})
    file(READ ${source} text)
    foreach(definition ${ARGN})
      string(REGEX REPLACE "=.*" "" name "${definition}")
      string(FIND "${text}" "${name}" at)
      if(at GREATER -1)
        set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS "${definition}")
      endif()
    endforeach()
  endforeach()
endfunction()
