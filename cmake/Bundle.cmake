# The application bundle is laid out in the build tree as it ships.
set(TOVRIN_BUNDLE_DIR "${CMAKE_BINARY_DIR}/Tovrin.app")
set(TOVRIN_BUNDLE_MACOS "${TOVRIN_BUNDLE_DIR}/Contents/MacOS")
set(TOVRIN_BUNDLE_RESOURCES "${TOVRIN_BUNDLE_DIR}/Contents/Resources")
set(TOVRIN_TOOLS_DIR "${CMAKE_BINARY_DIR}/bin")
file(MAKE_DIRECTORY "${TOVRIN_BUNDLE_MACOS}" "${TOVRIN_BUNDLE_RESOURCES}" "${TOVRIN_TOOLS_DIR}")
configure_file("${CMAKE_SOURCE_DIR}/Resources/Info.plist.in" "${TOVRIN_BUNDLE_DIR}/Contents/Info.plist" @ONLY)

# A program that ships inside the bundle.
function(tovrin_bundle_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TOVRIN_BUNDLE_MACOS}")
endfunction()

# A tool of the build tree (the simulated Mac, test helpers).
function(tovrin_tool target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TOVRIN_TOOLS_DIR}")
endfunction()

# The launch-daemon definition the application registers.
configure_file("${CMAKE_SOURCE_DIR}/Resources/com.tovrin.daemon.plist"
  "${TOVRIN_BUNDLE_DIR}/Contents/Library/LaunchDaemons/com.tovrin.daemon.plist" COPYONLY)

# The uninstaller removes a service that was installed by hand. A build meant
# to be installed by hand carries the installer too, and then counts a
# definition in /Library/LaunchDaemons as its own.
option(TOVRIN_MANUAL_INSTALL "Build meant to be installed by hand (carries install-service.sh)" OFF)
configure_file("${CMAKE_SOURCE_DIR}/Resources/uninstall-service.sh"
  "${TOVRIN_BUNDLE_RESOURCES}/uninstall-service.sh" COPYONLY)
if(TOVRIN_MANUAL_INSTALL)
  configure_file("${CMAKE_SOURCE_DIR}/Resources/install-service.sh"
    "${TOVRIN_BUNDLE_RESOURCES}/install-service.sh" COPYONLY)
else()
  file(REMOVE "${TOVRIN_BUNDLE_RESOURCES}/install-service.sh")
endif()
