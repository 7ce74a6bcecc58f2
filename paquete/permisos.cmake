# Run by cpack on its staging tree before it builds the package: every
# directory 0755, whatever the umask of the one who packages (directories
# made while installing follow the umask; files get their modes from the
# install rules).
file(GLOB_RECURSE directorios LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(directorio IN LISTS directorios)
  if(IS_DIRECTORY "${directorio}")
    file(CHMOD "${directorio}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                           GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
