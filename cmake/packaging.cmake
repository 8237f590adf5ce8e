# `make deb`: the Debian package, by CPack from the install rules. dpkg-shlibdeps finds
# the libraries the executables link, so the dependencies are what the build used.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME filtresp)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the filtresp developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "frequency response of a digital filter: plots, printouts, numbers")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "filtresp shows the magnitude and phase response of a digital filter of order up to\n"
  "10, typed into an 80x25 form, on a small virtual PC of its own shown in the terminal\n"
  "(filtresp) or in a window of its own (filtresp-window).\n"
  "filtresp-script writes the plots, their PCL printouts and the response as CSV\n"
  "without a screen.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "filtresp developers <filtresp@example.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at the first PDF, the first job to a CUPS queue and the first symbol art rather
# than linked, so dpkg-shlibdeps cannot see them: batch runs write PDF printouts, cups:
# is one of the printer's destinations, symbol art the terminal's image of last resort.
# cairo_pdf_surface_set_metadata came with cairo 1.16.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcairo2 (>= 1.16.0), libcups2, libchafa0")
# filtresp-script --plots runs gnuplot for the analysis pictures; without it the rest
# of a batch run is written and one line says how to get it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot-nox | gnuplot")
# man finds the pages without it; the package works without it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "man-db")
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)
include(CPack)
