# Run by cpack on its staging tree before it builds the package: what only
# the Debian package carries, lintian's overrides under the package's name.
set(destino
    "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
file(MAKE_DIRECTORY "${destino}")
file(READ "${CPACK_KOVLIX_ANULACIONES_DE_LINTIAN}" anulaciones)
file(WRITE "${destino}/${CPACK_PACKAGE_NAME}" "${anulaciones}")
file(CHMOD "${destino}/${CPACK_PACKAGE_NAME}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
