# On Windows both programs carry the icon and a version resource
# (version.rc.in), written into the calling folder's build directory as
# <program>_version.rc.
function(orv_version_resource program description)
  set(ORV_RC_PROGRAM ${program})
  set(ORV_RC_DESCRIPTION "${description}")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${program}_version.rc @ONLY)
endfunction()
