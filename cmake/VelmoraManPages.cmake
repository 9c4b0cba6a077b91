# velmora_install_man_page(<target> <page>): the manual page <page> (a file
# written at configure or build time) gzipped at build time, as Debian
# policy wants manual pages, and installed under man1.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(velmora_install_man_page target page)
  get_filename_component(name ${page} NAME)
  set(packed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  # -n leaves the name and time out, so the package is the same on every build.
  add_custom_command(OUTPUT ${packed}
    COMMAND ${GZIP_PROGRAM} -9nc ${page} > ${packed}
    DEPENDS ${page}
    COMMENT "Compressing the manual page ${name}")
  add_custom_target(${target} ALL DEPENDS ${packed})
  install(FILES ${packed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
