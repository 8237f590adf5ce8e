# What `make install` (cmake --install) and the Debian package put where: the executables,
# the graphics driver file in the data folder the programs look in after the current
# one, a man page for each executable, the licence, the README with docs/ and examples/;
# for the window front end a desktop entry and an icon drawn by the program itself.
set(filtresp_data_dir ${CMAKE_INSTALL_DATADIR}/filtresp)
set(filtresp_man_dir ${PROJECT_BINARY_DIR}/man)

install(TARGETS filtresp filtresp-script filtresp-printout RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/platform/EGAVGA.BGI DESTINATION ${filtresp_data_dir})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README and its pages beside the licence, where Debian keeps a package's documents
# (the man pages point there), with the example coefficient files the README uses.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "man" EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# Man pages, with the version filled in and compressed as Debian keeps them.
find_program(FILTRESP_GZIP gzip REQUIRED)
set(man_pages filtresp filtresp-script filtresp-printout)
if(TARGET filtresp-window)
  list(APPEND man_pages filtresp-window)
endif()
set(man_outputs)
foreach(page IN LISTS man_pages)
  set(VERSION ${PROJECT_VERSION})
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1 ${filtresp_man_dir}/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${filtresp_man_dir}/${page}.1.gz
    COMMAND ${FILTRESP_GZIP} -9n -c ${filtresp_man_dir}/${page}.1 > ${filtresp_man_dir}/${page}.1.gz
    DEPENDS ${filtresp_man_dir}/${page}.1 ${PROJECT_SOURCE_DIR}/docs/man/${page}.1)
  list(APPEND man_outputs ${filtresp_man_dir}/${page}.1.gz)
endforeach()
add_custom_target(filtresp_man_pages ALL DEPENDS ${man_outputs})
install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The icon is the program's own magnitude plot of a resonator, cut to the frame, drawn with
# ImageMagick where it is installed (make test installs it; make run does not need it).
if(TARGET filtresp-window)
  install(TARGETS filtresp-window RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/filtresp.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  find_program(FILTRESP_CONVERT convert)
  if(NOT FILTRESP_CONVERT)
    message(STATUS "No desktop icon: ImageMagick's convert is not installed")
  else()
    set(icon_dir ${PROJECT_BINARY_DIR}/icon)
    add_custom_command(OUTPUT ${icon_dir}/filtresp.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
      # Its --again state stays in the build, not in the home of whoever builds.
      COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR} ${CMAKE_COMMAND} -E env XDG_STATE_HOME=${icon_dir}/state
              $<TARGET_FILE:filtresp-script>
              --coefficients ${PROJECT_SOURCE_DIR}/packaging/icon-filter.txt --out ${icon_dir}/plots --quiet
      COMMAND ${FILTRESP_CONVERT} ${icon_dir}/plots/magnitude.png -crop 401x301+119+69 +repage
              -morphology Dilate Square:1 -background black -gravity center -extent 401x401
              -filter box -resize 256x256 ${icon_dir}/filtresp.png
      DEPENDS filtresp-script filtresp_graphics_driver_file ${PROJECT_SOURCE_DIR}/packaging/icon-filter.txt
      COMMENT "Drawing the icon")
    add_custom_target(filtresp_icon ALL DEPENDS ${icon_dir}/filtresp.png)
    install(FILES ${icon_dir}/filtresp.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
  endif()
endif()
