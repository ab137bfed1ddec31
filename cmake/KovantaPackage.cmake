# The Debian package: `cmake --build <dir> --target package` (or `cpack -G DEB` in the build folder).
#
# Everything the program needs lies in one folder, /opt/kovanta: the shell finds kovanta-server
# beside its own executable, the server finds config.yaml and the demonstration data under
# share/kovanta there, and an update replaces the files of that folder. /usr/bin holds links for
# the command line; the desktop entry and the icons go where desktops look for them.
set(KOVANTA_PROGRAM_DIR "opt/kovanta")
# A package for users comes from a build without the test-only switches; the package test runs on
# whatever build it is given.
if(KOVANTA_TEST_HOOKS)
  message(STATUS "KOVANTA_TEST_HOOKS is on: a package made from this build is for tests only")
endif()
set(KOVANTA_DESKTOP_ID "jp.kovanta.desktop")

set(kovanta_programs kovanta-server kovanta-batch)
set(kovanta_linked kovanta-batch)
# The window program is built only where GTK and WebKitGTK are found.
if(TARGET kovanta)
  list(PREPEND kovanta_programs kovanta)
  list(PREPEND kovanta_linked kovanta)
endif()
install(TARGETS ${kovanta_programs} RUNTIME DESTINATION "${KOVANTA_PROGRAM_DIR}")
install(FILES "${PROJECT_SOURCE_DIR}/config.yaml" DESTINATION "${KOVANTA_PROGRAM_DIR}/share/kovanta")
install(FILES "${PROJECT_SOURCE_DIR}/server/app/seed_data.json"
        DESTINATION "${KOVANTA_PROGRAM_DIR}/share/kovanta/server/app")

# Relative links, made in the build folder and installed as links.
set(kovanta_link_dir "${CMAKE_CURRENT_BINARY_DIR}/package-links")
file(MAKE_DIRECTORY "${kovanta_link_dir}")
foreach(program IN LISTS kovanta_linked)
  file(CREATE_LINK "../../${KOVANTA_PROGRAM_DIR}/${program}" "${kovanta_link_dir}/${program}" SYMBOLIC)
  install(FILES "${kovanta_link_dir}/${program}" DESTINATION usr/bin)
endforeach()

install(FILES "${PROJECT_SOURCE_DIR}/shell/desktop/${KOVANTA_DESKTOP_ID}.desktop"
        DESTINATION usr/share/applications)
foreach(icon IN ITEMS "32x32:32x32" "128x128:128x128" "256x256:128x128@2x")
  string(REPLACE ":" ";" icon "${icon}")
  list(GET icon 0 size)
  list(GET icon 1 file)
  install(FILES "${PROJECT_SOURCE_DIR}/shell/icons/${file}.png"
          DESTINATION "usr/share/icons/hicolor/${size}/apps" RENAME "${KOVANTA_DESKTOP_ID}.png")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kovanta)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Kovanta")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kovanta - 新規開拓のためのリード収集・営業管理")
set(CPACK_PACKAGE_CONTACT "Kovanta <support@kovanta.jp>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION office)
# Library dependencies come from dpkg-shlibdeps; xdg-open opens links and the download folder, and
# the PDF reports embed the IPAex Gothic font, which the server loads by its path.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, fonts-ipaexfont-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-user-dirs")
include(CPack)
