# libxcb, through pkg-config: XCB_FOUND, XCB_VERSION and the target
# XCB::XCB. A find module, so that the feature summary lists it among the
# packages. (Qt 6 puts its own copy of KDE's FindXCB before this one, which
# gives the same target for the component XCB.)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(XCB QUIET IMPORTED_TARGET GLOBAL xcb)
endif()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(XCB REQUIRED_VARS XCB_LINK_LIBRARIES VERSION_VAR XCB_VERSION)
if(XCB_FOUND AND NOT TARGET XCB::XCB)
  add_library(XCB::XCB INTERFACE IMPORTED GLOBAL)
  target_link_libraries(XCB::XCB INTERFACE PkgConfig::XCB)
endif()
