# The Debian package (scripts/package.sh: cpack -G DEB in the build folder):
# the install rules under /usr (cmake/InstallLayout.cmake), and what a
# desktop and Debian expect beside the programs, made here in the build:
# the menu entry, the icon (SVG and PNG sizes), the manual pages (from the
# command-line's own command table, tools/manpage), and the copyright and
# changelog documents.
set(FARQ_PACKAGING_SOURCE ${PROJECT_SOURCE_DIR}/packaging)
set(FARQ_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(FARQ_ICON_SIZES 16 24 32 48 64 128 256)
find_program(FARQ_GZIP gzip REQUIRED)
find_program(FARQ_RSVG_CONVERT rsvg-convert)
if(NOT FARQ_RSVG_CONVERT)
  message(WARNING "rsvg-convert (librsvg2-bin) not found: the package's icon is the SVG alone")
endif()

set(FARQ_PACKAGING_FILES "")

# The manual pages, compressed as Debian keeps them.
foreach(page farmaquion-cli farmaquion)
  list(APPEND FARQ_MAN_PAGES ${FARQ_PACKAGING_OUT}/man/${page}.1)
endforeach()
add_custom_command(
  OUTPUT ${FARQ_MAN_PAGES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FARQ_PACKAGING_OUT}/man
  COMMAND gerar-manpage ${PROJECT_VERSION} ${FARQ_MAN_PAGES}
  DEPENDS gerar-manpage
  COMMENT "Manual pages"
  VERBATIM)
foreach(page ${FARQ_MAN_PAGES})
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${FARQ_GZIP} -9nf -k ${page}
    DEPENDS ${page}
    VERBATIM)
  list(APPEND FARQ_PACKAGING_FILES ${page}.gz)
endforeach()

# The icon at every size of the hicolor theme.
if(FARQ_RSVG_CONVERT)
  foreach(size ${FARQ_ICON_SIZES})
    set(png ${FARQ_PACKAGING_OUT}/icons/${size}x${size}/farmaquion.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${FARQ_PACKAGING_OUT}/icons/${size}x${size}
      COMMAND ${FARQ_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${FARQ_PACKAGING_SOURCE}/farmaquion.svg
      DEPENDS ${FARQ_PACKAGING_SOURCE}/farmaquion.svg
      VERBATIM)
    list(APPEND FARQ_PACKAGING_FILES ${png})
  endforeach()
endif()

# The changelog, as /usr/share/doc keeps it.
add_custom_command(
  OUTPUT ${FARQ_PACKAGING_OUT}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FARQ_PACKAGING_OUT}
  COMMAND ${FARQ_GZIP} -9n -c ${FARQ_PACKAGING_SOURCE}/changelog > ${FARQ_PACKAGING_OUT}/changelog.gz
  DEPENDS ${FARQ_PACKAGING_SOURCE}/changelog
  VERBATIM)
list(APPEND FARQ_PACKAGING_FILES ${FARQ_PACKAGING_OUT}/changelog.gz)
add_custom_target(pacote-arquivos ALL DEPENDS ${FARQ_PACKAGING_FILES})

# Installed only under a system prefix: a program folder of its own
# (cmake --install --prefix /opt/farmaquion) stays the program folder alone.
function(farq_install_system_files)
  cmake_parse_arguments(arg "" "DESTINATION;RENAME" "FILES" ${ARGN})
  foreach(file ${arg_FILES})
    get_filename_component(name "${file}" NAME)
    if(arg_RENAME)
      set(name ${arg_RENAME})
    endif()
    install(CODE "
      if(FARQ_SYSTEM_LAYOUT)
        file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${arg_DESTINATION}\" TYPE FILE
             RENAME \"${name}\" FILES \"${file}\")
      endif()
    ")
  endforeach()
endfunction()

install(CODE "
  if(FARQ_SYSTEM_LAYOUT)
    foreach(program farmaquion farmaquion-cli)
      set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${program}\")
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
      file(REMOVE \"\${link}\")
      message(STATUS \"Installing: \${link} -> ../\${FARQ_PROGRAM_DIR}/\${program}\")
      file(CREATE_LINK \"../\${FARQ_PROGRAM_DIR}/\${program}\" \"\${link}\" SYMBOLIC)
    endforeach()
  endif()
")
farq_install_system_files(FILES ${FARQ_PACKAGING_SOURCE}/farmaquion.desktop DESTINATION share/applications)
farq_install_system_files(FILES ${FARQ_PACKAGING_SOURCE}/farmaquion.svg DESTINATION share/icons/hicolor/scalable/apps)
if(FARQ_RSVG_CONVERT)
  foreach(size ${FARQ_ICON_SIZES})
    farq_install_system_files(FILES ${FARQ_PACKAGING_OUT}/icons/${size}x${size}/farmaquion.png
                              DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()
foreach(page ${FARQ_MAN_PAGES})
  farq_install_system_files(FILES ${page}.gz DESTINATION share/man/man1)
endforeach()
farq_install_system_files(FILES ${FARQ_PACKAGING_SOURCE}/copyright ${FARQ_PACKAGING_OUT}/changelog.gz
                          DESTINATION share/doc/farmaquion)

# CPack: one Debian package, its dependencies from the libraries the
# programs link (dpkg-shlibdeps) and what they load as they run: the
# embedded engine, the toolkit's Portuguese texts, the Liberation fonts and
# Comic Neue (the tab captions).
set(FARQ_PACKAGE_MAINTAINER "Equipe Farmaquion <farmaquion@example.com>"
    CACHE STRING "The Maintainer field of the Debian package")
# cpack and an install build nothing first (scripts/package.sh builds what the
# package ships): otherwise make would look at every test and benchmark of
# the tree before each package.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME farmaquion)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Farmaquion")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Staged under DESTDIR with the prefix /usr itself, so that the install rules
# see the system prefix and lay the package out for it.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/pacote)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "leitor da revista eletrônica de preços Farmaquion")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Consulta de medicamentos, materiais hospitalares e soluções parenterais,
com seus laboratórios, apresentações, códigos (próprio, EAN, TISS, TUSS)
e preços regulados por estado; impressão, relatório de preços e
exportação de arquivos de preços. Cada edição é um banco Firebird, aberto
sem servidor ou servido por um servidor Firebird. Traz a janela
(farmaquion), o companheiro de linha de comando (farmaquion-cli) e os
manuais em PDF.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FARQ_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, qt6-translations-l10n, fonts-liberation, fonts-comic-neue")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
