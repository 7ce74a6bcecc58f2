# libxcb, through pkg-config: XCB_FOUND, XCB_VERSION and the target
# PkgConfig::XCB. A find module, so that the feature summary lists it among
# the packages.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(XCB QUIET IMPORTED_TARGET GLOBAL xcb)
endif()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(XCB REQUIRED_VARS XCB_LINK_LIBRARIES VERSION_VAR XCB_VERSION)
