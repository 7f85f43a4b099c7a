orvanelle_tests(test_fumee test_fumee.cpp)
