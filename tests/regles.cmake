# The rules: move lists and their order, castling, attack test and legality
# filter, end of the game, crowded and king-less set-ups, the "moves" listing.
orvanelle_tests(test_regles test_regles.cpp)
if(ORVANELLE_SANITISE)
  target_compile_definitions(test_regles PRIVATE ORVANELLE_SANITISE=1)
endif()

# The perft counts of tests/data/perft.epd up to depth 4, under a second in a
# Release build; the sanitizer builds stop at depth 3. The whole file (depths
# 5 and 6, some 20 s) is checked by hand: orvanelle-perft --epd tests/data/perft.epd
if(ORVANELLE_SANITISE)
  set(ORVANELLE_PERFT_PROFONDEUR 3)
else()
  set(ORVANELLE_PERFT_PROFONDEUR 4)
endif()
add_test(NAME regles_perft
         COMMAND $<TARGET_FILE:orvanelle-perft> --epd ${CMAKE_CURRENT_SOURCE_DIR}/data/perft.epd
                 --max-depth ${ORVANELLE_PERFT_PROFONDEUR})
set_tests_properties(regles_perft PROPERTIES LABELS perft TIMEOUT 300)
