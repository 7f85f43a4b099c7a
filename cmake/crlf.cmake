# crlf.cmake: writes a text file with Windows line ends (CR LF), for the
# Windows zip. Run as a script:
#   cmake -DENTREE=FILE -DSORTIE=FILE -P cmake/crlf.cmake
# Every line feed of ENTREE, not already after a carriage return, gets one.
file(READ ${ENTREE} texte)
string(REPLACE "\r\n" "\n" texte "${texte}")
string(REPLACE "\n" "\r\n" texte "${texte}")
file(WRITE ${SORTIE} "${texte}")
