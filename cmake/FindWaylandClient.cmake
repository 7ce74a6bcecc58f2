# libwayland-client, through pkg-config: WaylandClient_FOUND,
# WaylandClient_VERSION and the target PkgConfig::WaylandClient. A find
# module, so that the feature summary lists it among the packages.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(WaylandClient QUIET IMPORTED_TARGET GLOBAL wayland-client)
endif()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(WaylandClient REQUIRED_VARS WaylandClient_LINK_LIBRARIES
                                  VERSION_VAR WaylandClient_VERSION)
