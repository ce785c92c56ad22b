# Precompiled headers shared by many targets. A set of headers is compiled once,
# in a small target of its own, and every target that uses the set reuses that
# result; the compile options must match, which tovrin_strict keeps true for our
# targets. Usage:
#   tovrin_precompiled_set(<set> HEADERS <header>... [LIBS <targets for include paths>...])
#   tovrin_use_precompiled(<target> <set>)
# E.g. a Qt set: tovrin_precompiled_set(qt HEADERS <QtCore> <QtQuick> LIBS Qt6::Quick)
function(tovrin_precompiled_set name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  if(NOT TOVRIN_PRECOMPILE)
    return()
  endif()
  set(source "${CMAKE_BINARY_DIR}/pch/${name}.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// Only carries the precompiled headers of the set '${name}'.\n")
  endif()
  add_library(tovrin_pch_${name} OBJECT "${source}")
  target_link_libraries(tovrin_pch_${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(tovrin_pch_${name} PRIVATE ${ARG_HEADERS})
  tovrin_strict(tovrin_pch_${name})
endfunction()

function(tovrin_use_precompiled target name)
  if(TOVRIN_PRECOMPILE)
    target_precompile_headers(${target} REUSE_FROM tovrin_pch_${name})
  endif()
endfunction()
