# Read by cpack for a cross build's Debian package. NOTE: dpkg-shlibdeps looks for the programs'
# libraries in the multiarch directories of the host architecture it is told, and otherwise in
# the build machine's, where a cross build's libraries are not.
set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
