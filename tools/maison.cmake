# orvanelle-maison: a library the GUI tests preload into xboard so that it
# takes $HOME as the user's home (maison.cpp); Linux only. It goes into a
# program built without this build's instrumentation, so it is built without
# the sanitizers whatever CMAKE_CXX_FLAGS says.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_library(orvanelle-maison MODULE maison.cpp)
  set_target_properties(orvanelle-maison PROPERTIES PREFIX "")
  target_compile_options(orvanelle-maison PRIVATE -fno-sanitize=all)
  target_link_options(orvanelle-maison PRIVATE -fno-sanitize=all)
  target_link_libraries(orvanelle-maison PRIVATE ${CMAKE_DL_LIBS})
endif()
