# Installing and packaging: `cmake --install build --prefix /usr/local` and
# `cpack -G DEB` in the build folder. The programs go to bin/, the sample
# data and map to share/vellor/sample/, the manual pages to share/man/man1/,
# the docs to share/doc/vellor/. An installed vellor finds the sample at
# ../share/vellor/sample from its own folder (vellor --init), so the tree
# works wherever it is put; the build tree has the same shape (build/bin and
# build/share/vellor/sample), so build/bin/vellor --init works as well.
include(GNUInstallDirs)
# cpack (and `make install`) install what is built and never build first:
# build the programs, then package, as `cmake --install` does anyway. The
# package test so never compiles within its time limit.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS vellor elconv bulsel getbul RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/sample/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vellor/sample)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/architecture.md
              ${PROJECT_SOURCE_DIR}/docs/fidelity.md ${PROJECT_SOURCE_DIR}/docs/accuracy.md
              ${PROJECT_SOURCE_DIR}/docs/performance.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The sample beside build/bin as it is beside an installed bin/.
set(VELLOR_BUILD_SAMPLE_DIR ${PROJECT_BINARY_DIR}/share/vellor/sample)
add_custom_target(sample_data ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/sample ${VELLOR_BUILD_SAMPLE_DIR}
  COMMENT "Copying the sample data to ${VELLOR_BUILD_SAMPLE_DIR}")
add_dependencies(programs sample_data)

# The manual pages, written in scdoc, made at build time.
find_program(SCDOC scdoc REQUIRED)
set(VELLOR_MAN_PAGES vellor elconv bulsel getbul)
set(VELLOR_MAN_DIR ${PROJECT_BINARY_DIR}/man)
set(man_outputs)
foreach(page ${VELLOR_MAN_PAGES})
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.1.scd)
  set(output ${VELLOR_MAN_DIR}/${page}.1)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELLOR_MAN_DIR}
    COMMAND ${SCDOC} < ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Making the manual page ${page}(1)")
  list(APPEND man_outputs ${output})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_outputs})
add_dependencies(programs man_pages)
install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: Depends from the programs' shared libraries
# (dpkg-shlibdeps, from dpkg-dev; it needs `file`), plus console-data, whose
# fonts the window and the graphics screens draw with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellor)
set(CPACK_PACKAGE_VENDOR "the vellor project")
set(CPACK_PACKAGE_CONTACT "vellor maintainers <vellor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "satellite pass prediction and tracking for amateur radio ground stations")
set(CPACK_PACKAGE_DESCRIPTION
    "A Linux port of an MS-DOS satellite pass prediction and real-time tracking system: the\n"
    "interactive program vellor with its old screens and files, the bulletin converter elconv,\n"
    "the bulletin preparer bulsel and the element set fetcher getbul.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without the debugging symbols of the RelWithDebInfo build (a quarter of the size).
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "console-data")
# rotctld and rigctld, for vellor track and the tracking loop with a rotator or a radio.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libhamlib-utils")
include(CPack)
