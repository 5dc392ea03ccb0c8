# Run by cpack on the staged files, before it packs them. The folders that
# the install step creates get their modes from the umask, and the packages
# carry the modes they find; so every folder and program becomes 0755 and
# every other file 0644.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT IS_DIRECTORY "${staged}")
  message(FATAL_ERROR "modes.cmake: no staged files in '${staged}'")
endif()
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${staged}/*")
set(open OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(plain OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
foreach(entry IN LISTS entries)
  if(IS_SYMLINK "${entry}")
    continue()
  elseif(IS_DIRECTORY "${entry}" OR entry MATCHES "/bin/[^/]+$")
    file(CHMOD "${entry}" PERMISSIONS ${open})
  else()
    file(CHMOD "${entry}" PERMISSIONS ${plain})
  endif()
endforeach()
