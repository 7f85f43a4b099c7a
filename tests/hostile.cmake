# Hostile input through the real engine binary: over-long lines, stray bytes,
# broken FEN texts, odd move words and numbers, input ending mid-search.
orvanelle_tests(test_hostile test_hostile.cpp)
