# Installing the programs like any Debian tool, and the Debian package (`make install`,
# `make deb`). Included at the end of the top-level CMakeLists.txt, after the targets.

include(GNUInstallDirs)

# RV417K_VERSION, the package version, comes from the changelog (CMakeLists.txt).

set(RV417K_MAN_PAGES rv417k.1)
set(RV417K_PROGRAMS rv417k)
if(TARGET rv417k-image)
  list(APPEND RV417K_MAN_PAGES rv417k-image.1)
  list(APPEND RV417K_PROGRAMS rv417k-image)
endif()

# Manual pages and the changelog go out compressed, as Debian keeps them (gzip -n: the same
# bytes from every build).
find_program(RV417K_GZIP gzip REQUIRED)
set(RV417K_COMPRESSED)
foreach(name ${RV417K_MAN_PAGES} changelog)
  if(name STREQUAL "changelog")
    set(source ${CMAKE_SOURCE_DIR}/packaging/changelog)
  else()
    set(source ${CMAKE_SOURCE_DIR}/man/${name})
  endif()
  set(copy ${CMAKE_BINARY_DIR}/share/${name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${RV417K_GZIP} -9nf ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  list(APPEND RV417K_COMPRESSED ${copy}.gz)
endforeach()
add_custom_target(rv417k_compressed_docs ALL DEPENDS ${RV417K_COMPRESSED})
list(FILTER RV417K_COMPRESSED EXCLUDE REGEX "/changelog\\.gz$")

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS ${RV417K_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${RV417K_COMPRESSED} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/share/SAMPLE.TXT
              ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/share/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(TARGET rv417k-image)
  install(FILES ${CMAKE_SOURCE_DIR}/completion/rv417k-image
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rv417k)
set(CPACK_PACKAGE_VERSION ${RV417K_VERSION})
set(CPACK_PACKAGE_CONTACT "rv417k developers <rv417k@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programming tool for the Brindlecot RV417K pager")
# The synopsis line is the summary above; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "rv417k reads the code plug of a Brindlecot RV417K POCSAG pager over a
two-wire cable on a PC parallel port, lets you edit every setting on ten
full-screen text windows (cap codes, alerting, display, RF receiver, power-on
title) and writes it back, read before write and compared after. It is made
for dealers and technicians who program pagers one after another.
.
rv417k-image does the same from the shell: code plug image files and their
text form for version control, a series of pagers with stepping cap codes
and a log, and a doctor that says why a parallel port cannot be used. A
simulated pager stands in for a real one for trying it out.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
# The runtime libraries as the binaries link them (dpkg-shlibdeps, which CPack runs on what
# `file` calls executables); without those tools, the libraries of a Debian 12 build.
find_program(RV417K_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(RV417K_FILE file)
if(RV417K_DPKG_SHLIBDEPS AND RV417K_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libncursesw6, libtinfo6, libsqlite3-0, libpq5")
endif()
include(CPack)

# The tests of what gets installed: pages, completion, install layout, package.
if(RV417K_TESTS)
  set(RV417K_PACKAGING_TESTS
      ManPages man_pages.sh
      Completion completion.sh
      InstallLayout install_layout.sh
      DebPackage deb_package.sh)
  while(RV417K_PACKAGING_TESTS)
    list(POP_FRONT RV417K_PACKAGING_TESTS name script)
    add_test(NAME Packaging.${name}
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/packaging/${script} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    # 77: a tool the test needs (groff, dpkg-deb) is not installed.
    set_tests_properties(Packaging.${name} PROPERTIES LABELS packaging SKIP_RETURN_CODE 77 TIMEOUT 300)
  endwhile()
  # Both run the install of this build tree, which writes install_manifest.txt here.
  set_tests_properties(Packaging.InstallLayout Packaging.DebPackage PROPERTIES RESOURCE_LOCK rv417k_install)
endif()
