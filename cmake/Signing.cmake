# Code signatures of the bundle's programs. The default build signs with a
# team key made once for its build tree; a release names its key file here,
# which stays outside the repository.
option(TOVRIN_SIGNING "Sign the bundle's programs" ON)
set(TOVRIN_SIGNING_KEY "" CACHE FILEPATH "Team key file of a release; empty: a key of this build tree")

if(TOVRIN_SIGNING_KEY)
  set(TOVRIN_TEAM_KEY "${TOVRIN_SIGNING_KEY}")
  add_custom_target(tovrin_team_key)
else()
  set(TOVRIN_TEAM_KEY "${CMAKE_BINARY_DIR}/signing/team.key")
  # Makes the key only when there is none, so every build of the tree signs as the same team.
  add_custom_target(tovrin_team_key COMMAND tovrin-codesign key "${TOVRIN_TEAM_KEY}" VERBATIM)
endif()

# Signs `target` as `identifier` after each link; a build with signing off is unsigned.
function(tovrin_sign target identifier)
  if(NOT TOVRIN_SIGNING)
    return()
  endif()
  add_dependencies(${target} tovrin_team_key tovrin-codesign)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND tovrin-codesign sign "${TOVRIN_TEAM_KEY}" "${identifier}" "$<TARGET_FILE:${target}>"
    VERBATIM)
endfunction()
