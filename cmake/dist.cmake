# What a desktop and a shell know of the programs: bash completion for each
# program (every file of dist/bash-completion/, named as its program), the
# menu entry with its icon and the AppStream metadata. Installed by
# `cmake --install`, so the CPack package and the source package's hold them.
file(GLOB VORLAN_COMPLETIONS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/dist/bash-completion/*)
install(FILES ${VORLAN_COMPLETIONS}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
install(FILES dist/org.example.vorlan.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES dist/org.example.vorlan.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES dist/icons/org.example.vorlan.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)

if(VORLAN_TESTS)
  # The completion as bash runs it, over a world whose rooms it must not offer.
  if(EXISTS /usr/share/bash-completion/bash_completion)
    add_test(NAME dist_bash_completion
             COMMAND bash ${PROJECT_SOURCE_DIR}/dist/test_completion.sh ${PROJECT_SOURCE_DIR}/dist/bash-completion)
  endif()
  # The menu entry's command line, run as a desktop would: a world of its own.
  if(Python3_FOUND)
    add_test(NAME dist_desktop_entry
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/dist/test_desktop.py
                     $<TARGET_FILE:vorlan> ${PROJECT_SOURCE_DIR}/dist/org.example.vorlan.desktop)
  endif()
endif()
