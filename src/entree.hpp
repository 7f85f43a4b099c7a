// entree.hpp: the command loop, the handling of one received line (logged,
// its first word cut off and handed to the front end of the session: xboard,
// or UCI for a session that opens with "uci"), and the reset of the whole
// engine state.
#pragma once

#include <string>

#include "orvanelle.hpp"

// Reads one line of at most 127 characters into tampon (128 bytes), its line
// feed kept, NUL bytes dropped; returns false at the end of input or on a read
// error.
bool lireLigne(char* tampon);

// Reads one whole line, however long, its line feed kept, NUL bytes dropped;
// returns false at the end of input or on a read error before any character.
bool lireLigneEntiere(std::string& ligne);

// Handles one received line; "quit" sets *continuer to 0.
void traiter(const char* texte, int* continuer);

// Runs the command loop until "quit" or the end of input.
void attendre();

// Puts the whole engine back as it starts: any search stopped, the game that
// "new" sets up (set up silently: nothing is logged), thinking lines on, edit
// and analysis mode off, the protocol not yet known.
void reinitialiserMoteur();
