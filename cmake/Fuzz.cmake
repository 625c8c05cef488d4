# A libFuzzer target of one *_fuzz.cpp source (more sources may follow), linked with the core. Such a tree
# builds the core with coverage instrumentation (core/CMakeLists.txt); it needs clang.
function(pedalwick_add_fuzz_target source)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source} ${ARGN})
  target_link_libraries(${name} PRIVATE pedalwick_core)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
