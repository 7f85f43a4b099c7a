# Foundation: records, word cutting, FEN reader, move text and making, board
# dump (in-process), and whole-program transcripts checked on stdout and log.
orvanelle_tests(test_fondation test_fondation.cpp)
orvanelle_tests(test_transcripts test_transcripts.cpp)
