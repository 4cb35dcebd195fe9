# The Firebird root the programs read beside themselves (bin/firebird): a
# firebird.conf of our own (SuperClassic, so that the window and the
# command-line companion can open the same edition file at once) and links to
# the installed engine's plugins, messages and character sets.
#
# The links, in the build tree and in an installed program folder alike,
# point at the system's engine: the programs are linked against the system's
# libfbclient, and the engine plugin must be the same build as that client
# library. A link follows the engine when the system upgrades it; a copy would
# freeze a version the upgraded client library may no longer match.

# The engine files a root links to.
set(FARQ_FIREBIRD_ENGINE_ENTRIES plugins intl lib UDF firebird.msg)

# The installed engine's own root, e.g. /usr/lib/x86_64-linux-gnu/firebird/3.0.
function(farq_system_firebird_root out)
  set(system_root "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/firebird/3.0")
  if(NOT EXISTS "${system_root}/plugins")
    file(GLOB candidates "/usr/lib/*/firebird/3.0")
    list(GET candidates 0 system_root)
  endif()
  if(NOT EXISTS "${system_root}/plugins")
    message(FATAL_ERROR "No Firebird 3 engine found (looked for /usr/lib/*/firebird/3.0/plugins); "
                        "install firebird3.0-server-core")
  endif()
  set(${out} ${system_root} PARENT_SCOPE)
endfunction()

# Lays out a Firebird root at DIR (at configure time, for the build tree).
function(farq_firebird_root dir)
  farq_system_firebird_root(system_root)
  file(MAKE_DIRECTORY ${dir})
  foreach(entry ${FARQ_FIREBIRD_ENGINE_ENTRIES})
    if(EXISTS "${system_root}/${entry}" AND NOT EXISTS "${dir}/${entry}")
      file(CREATE_LINK "${system_root}/${entry}" "${dir}/${entry}" SYMBOLIC)
    endif()
  endforeach()
  file(WRITE ${dir}/firebird.conf
"# Embedded engine settings of the Farmaquion reader.\n"
"# SuperClassic lets the window and the command-line companion open the same\n"
"# edition file at the same time.\n"
"ServerMode = SuperClassic\n"
"UdfAccess = None\n")
  file(WRITE ${dir}/plugins.conf "")
  set(FARQ_FIREBIRD_ROOT ${dir} PARENT_SCOPE)
  set(FARQ_SYSTEM_FIREBIRD_ROOT ${system_root} PARENT_SCOPE)
endfunction()

# Installs the root laid out by farq_firebird_root at DESTINATION (relative to
# the install prefix): its configuration files, and the links to the engine,
# made at install time and checked to resolve. Under a system prefix (the
# package) the links are relative, within the same tree (/usr/lib/farmaquion
# /firebird/plugins -> ../../x86_64-linux-gnu/firebird/3.0/plugins); while
# the install is staged (DESTDIR, as cpack does) they are checked against
# the system's engine, where they will point once installed.
function(farq_install_firebird_root destination)
  install(FILES ${FARQ_FIREBIRD_ROOT}/firebird.conf ${FARQ_FIREBIRD_ROOT}/plugins.conf
          DESTINATION ${destination})
  install(CODE "
    set(system_root \"${FARQ_SYSTEM_FIREBIRD_ROOT}\")
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}\")
    foreach(entry ${FARQ_FIREBIRD_ENGINE_ENTRIES})
      if(NOT EXISTS \"\${system_root}/\${entry}\")
        continue()
      endif()
      if(IS_SYMLINK \"\${root}/\${entry}\" OR NOT IS_DIRECTORY \"\${root}/\${entry}\")
        file(REMOVE \"\${root}/\${entry}\")
      else()
        file(REMOVE_RECURSE \"\${root}/\${entry}\")
      endif()
      set(target \"\${system_root}/\${entry}\")
      if(FARQ_SYSTEM_LAYOUT)
        file(RELATIVE_PATH target \"\${CMAKE_INSTALL_PREFIX}/${destination}\" \"\${system_root}/\${entry}\")
      endif()
      message(STATUS \"Installing: \${root}/\${entry} -> \${target}\")
      file(CREATE_LINK \"\${target}\" \"\${root}/\${entry}\" SYMBOLIC)
    endforeach()
    set(engine \"\${root}/plugins/libEngine12.so\")
    if(NOT \"\$ENV{DESTDIR}\" STREQUAL \"\")
      set(engine \"\${system_root}/plugins/libEngine12.so\")
    endif()
    if(NOT EXISTS \"\${engine}\")
      message(FATAL_ERROR \"The Firebird engine is missing: \${engine} does not resolve\")
    endif()
  ")
endfunction()
