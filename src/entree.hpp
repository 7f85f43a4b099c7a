// entree.hpp: the command loop, the dispatcher of protocol commands (with
// edit mode and analysis mode, or UCI's for a session that opens with "uci"),
// and the reset of the whole engine state.
#pragma once

#include <string>

#include "orvanelle.hpp"

// Cuts the first word off texte: returns the word (up to the first space,
// line feed or the end) and leaves in texte the rest after that one
// delimiter, up to the next line feed.
std::string extrait(std::string& texte);

// Returns the leading decimal integer of a word (0 when it has none),
// bounded to the range of an int.
int lireEntier(const std::string& mot);

// Returns the leading decimal integer of a word written out in full, however
// long: "0" when it has none.
std::string texteEntier(const std::string& mot);

// Returns the leading decimal number of a word, fraction allowed (0 when none).
float lireDecimal(const std::string& mot);

// Reads one line of at most 127 characters into tampon (128 bytes), its line
// feed kept; returns false at the end of input or on a read error.
bool lireLigne(char* tampon);

// Reads one whole line, however long, its line feed kept; returns false at the
// end of input or on a read error before any character.
bool lireLigneEntiere(std::string& ligne);

// Handles one received line; "quit" sets *continuer to 0.
void traiter(const char* texte, int* continuer);

// Runs the command loop until "quit" or the end of input.
void attendre();

// Ends the engine once its search is stopped: the stop note goes into the
// log and the command loop ends after this line.
void quitter(int* continuer);

// Puts the whole engine back as it starts: any search stopped, the game that
// "new" sets up (set up silently: nothing is logged), thinking lines on, edit
// and analysis mode off, the protocol not yet known.
void reinitialiserMoteur();
