# Our own targets' warnings and optional sanitizers. Warnings are errors only
# when asked, as CI asks (scripts/test): a newer compiler finds new warnings,
# and a user's build must not fail over one.
option(TOVRIN_WERROR "Treat compiler warnings as errors" OFF)

function(tovrin_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(TOVRIN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(TOVRIN_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
