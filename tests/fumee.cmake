orvanelle_tests(test_fumee test_fumee.cpp)
# Debug and the sanitizer builds must check assertions; the test knows which
# kind of build it is in from here, not from the flags that turn them on.
if(ORVANELLE_SANITISE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  target_compile_definitions(test_fumee PRIVATE ORVANELLE_ASSERTIONS_ATTENDUES=1)
else()
  target_compile_definitions(test_fumee PRIVATE ORVANELLE_ASSERTIONS_ATTENDUES=0)
endif()
