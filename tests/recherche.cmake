# The search: material evaluation, alpha-beta, the clock (in-process), and the
# search thread as the engine binary runs it (thinking lines, result lines,
# depth and time limits, commands served while it thinks).
orvanelle_tests(test_recherche test_recherche.cpp)
orvanelle_tests(test_fil test_fil.cpp)
if(ORVANELLE_SANITISE)
  # Shallower searches under the sanitizers, which run far slower.
  target_compile_definitions(test_recherche PRIVATE ORVANELLE_SANITISE=1)
  target_compile_definitions(test_fil PRIVATE ORVANELLE_SANITISE=1)
endif()
