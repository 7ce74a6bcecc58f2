# GMP's C++ interface (gmpxx), through pkg-config: GMP_FOUND, GMP_VERSION and
# the target PkgConfig::GMP. A find module, so that the feature summary
# lists GMP among the packages.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(GMP QUIET IMPORTED_TARGET GLOBAL gmpxx)
endif()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(GMP REQUIRED_VARS GMP_LINK_LIBRARIES VERSION_VAR GMP_VERSION)
