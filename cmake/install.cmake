# SPDX-License-Identifier: GPL-3.0-or-later
# Installing and packaging: `cmake --install build --prefix /usr/local` and
# `cpack -G DEB` in the build folder. The programs go to bin/, the sample
# data and map to share/vellor/sample/, the manual pages (gzipped) to
# share/man/man1/, the docs, the copyright file and the changelog to
# share/doc/vellor/. An installed vellor finds the sample at
# ../share/vellor/sample from its own folder (vellor --init), so the tree
# works wherever it is put; the build tree has the same shape (build/bin and
# build/share/vellor/sample), so build/bin/vellor --init works as well.
# Mend: on DOS the programs ran from the folder they were copied to; here they install under a
# prefix or as a Debian package, each with a manual page (docs/fidelity.md, Installed programs).
include(GNUInstallDirs)
# cpack (and `make install`) install what is built and never build first:
# build the programs, then package, as `cmake --install` does anyway. The
# package test so never compiles within its time limit.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS vellor elconv bulsel getbul RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/sample/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vellor/sample)
# The docs keep the source tree's shape under share/doc/vellor (README.md,
# HACKING.md, docs/*.md, docs/images), so every relative link of them works
# in both places.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/HACKING.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/architecture.md ${PROJECT_SOURCE_DIR}/docs/fidelity.md
              ${PROJECT_SOURCE_DIR}/docs/accuracy.md ${PROJECT_SOURCE_DIR}/docs/performance.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# Debian's copyright file (machine-readable format) and the changelog of a
# native package, gzipped as Debian wants it (-9n: no name or time stamp,
# so the package is the same on every build).
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(VELLOR_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/package/changelog.gz)
add_custom_command(OUTPUT ${VELLOR_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/package
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/cmake/debian/changelog > ${VELLOR_CHANGELOG_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog
  COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${VELLOR_CHANGELOG_GZ})
install(FILES ${VELLOR_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The sample beside build/bin as it is beside an installed bin/.
set(VELLOR_BUILD_SAMPLE_DIR ${PROJECT_BINARY_DIR}/share/vellor/sample)
add_custom_target(sample_data ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/sample ${VELLOR_BUILD_SAMPLE_DIR}
  COMMENT "Copying the sample data to ${VELLOR_BUILD_SAMPLE_DIR}")
add_dependencies(programs sample_data)

# The manual pages, written in scdoc, made at build time: build/man/NAME.1
# to read with `man -l`, build/man/NAME.1.gz (gzip -9n) to install.
find_program(SCDOC scdoc REQUIRED)
set(VELLOR_MAN_PAGES vellor elconv bulsel getbul)
set(VELLOR_MAN_DIR ${PROJECT_BINARY_DIR}/man)
set(man_outputs)
foreach(page ${VELLOR_MAN_PAGES})
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.1.scd)
  set(output ${VELLOR_MAN_DIR}/${page}.1)
  add_custom_command(OUTPUT ${output} ${output}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELLOR_MAN_DIR}
    COMMAND ${SCDOC} < ${source} > ${output}
    COMMAND gzip -9nc ${output} > ${output}.gz
    DEPENDS ${source}
    COMMENT "Making the manual page ${page}(1)")
  list(APPEND man_outputs ${output})
  install(FILES ${output}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_outputs})
add_dependencies(programs man_pages changelog)

# The Debian package: Depends from the programs' shared libraries
# (dpkg-shlibdeps, from dpkg-dev; it needs `file`), plus console-data, whose
# fonts the window and the graphics screens draw with, and libcurl4, which
# getbul loads on its first transfer rather than links (src/fetch), so
# dpkg-shlibdeps does not see it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellor)
set(CPACK_PACKAGE_VENDOR "the vellor project")
# No address answers yet: .invalid says so (RFC 2606) and is a well-formed host.
set(CPACK_PACKAGE_CONTACT "vellor maintainers <maintainers@vellor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "satellite pass prediction and tracking for amateur radio ground stations")
# Lines of at most 80 characters, as Debian's control files want them.
set(CPACK_PACKAGE_DESCRIPTION
    "A Linux port of an MS-DOS satellite pass prediction and real-time tracking\n"
    "system of 1990: the interactive program vellor with its old screens and\n"
    "files, and its command-line modes; the bulletin converter elconv, the\n"
    "bulletin preparer bulsel and the element set fetcher getbul.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without the debugging symbols of the RelWithDebInfo build (a quarter of the size).
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "console-data, libcurl4")
# rotctld and rigctld, for vellor track and the tracking loop with a rotator or a radio.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libhamlib-utils")
include(CPack)
