# debian/changelog's newest entry and the AppStream metadata's newest release
# name the version project() gives: a release changes all three (dch -v
# VERSION, a <release> at the top of the list), so the packages never disagree.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog VORLAN_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT VORLAN_CHANGELOG_TOP MATCHES "^vorlan \\(([0-9]+:)?([^-)]+)(-[^)]*)?\\)")
  message(FATAL_ERROR "debian/changelog does not begin with an entry of vorlan: ${VORLAN_CHANGELOG_TOP}")
endif()
if(NOT CMAKE_MATCH_2 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog's newest entry is ${CMAKE_MATCH_2}, the project is "
                      "${PROJECT_VERSION}: add an entry with dch -v ${PROJECT_VERSION}")
endif()
file(READ ${PROJECT_SOURCE_DIR}/dist/org.example.vorlan.metainfo.xml VORLAN_METAINFO)
if(NOT VORLAN_METAINFO MATCHES "<release version=\"([^\"]*)\"")
  message(FATAL_ERROR "dist/org.example.vorlan.metainfo.xml has no <release>")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "dist/org.example.vorlan.metainfo.xml's newest release is ${CMAKE_MATCH_1}, "
                      "the project is ${PROJECT_VERSION}: add a <release> at the top")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog
             ${PROJECT_SOURCE_DIR}/dist/org.example.vorlan.metainfo.xml)
