# Where the install rules put things, decided as the install runs (the
# prefix is known only then: cpack installs under /usr, a program folder
# anywhere else). The destinations below are written into the install
# scripts unexpanded and read the variables that the first rule sets.
#
#                      program folder       manuals
#   PREFIX/bin layout  bin                  bin
#   system prefix      lib/farmaquion       share/farmaquion/manuais (linked
#                      (links in bin)       from the program folder)
install(CODE [[
  if(CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?/*$")
    set(FARQ_SYSTEM_LAYOUT ON)
    set(FARQ_PROGRAM_DIR "lib/farmaquion")
    set(FARQ_MANUALS_DIR "share/farmaquion/manuais")
  else()
    set(FARQ_SYSTEM_LAYOUT OFF)
    set(FARQ_PROGRAM_DIR "bin")
    set(FARQ_MANUALS_DIR "bin")
  endif()
]])
set(FARQ_PROGRAM_DIR "\${FARQ_PROGRAM_DIR}")
set(FARQ_MANUALS_DIR "\${FARQ_MANUALS_DIR}")

# Under the system layout, a link in the program folder to each of FILES
# (installed in FROM_DIR): the programs find them beside themselves.
function(farq_install_program_links files from_dir)
  foreach(file ${files})
    get_filename_component(name "${file}" NAME)
    install(CODE "
      if(FARQ_SYSTEM_LAYOUT AND NOT \"${from_dir}\" STREQUAL \"\${FARQ_PROGRAM_DIR}\")
        set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${FARQ_PROGRAM_DIR}/${name}\")
        file(RELATIVE_PATH target \"\${CMAKE_INSTALL_PREFIX}/\${FARQ_PROGRAM_DIR}\"
             \"\${CMAKE_INSTALL_PREFIX}/${from_dir}/${name}\")
        file(REMOVE \"\${link}\")
        message(STATUS \"Installing: \${link} -> \${target}\")
        file(CREATE_LINK \"\${target}\" \"\${link}\" SYMBOLIC)
      endif()
    ")
  endforeach()
endfunction()
