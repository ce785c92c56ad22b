# Build speed, without changing what is built.

# mold links in a fraction of the time of the default linker.
find_program(TOVRIN_MOLD mold)
if(TOVRIN_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# ccache caches compilations that use a precompiled header only when told that
# the header's macros and time stamps may be taken as they are.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$" AND TOVRIN_PRECOMPILE)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# Most files include the same heavy headers (nlohmann/json, GoogleTest, Qt) and
# instantiate the same templates: compiled in batches, each is parsed and
# optimised once a batch instead of once a file.
if(TOVRIN_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()
