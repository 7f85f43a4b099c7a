// partie.hpp: reading a FEN text, setting up a game, reading the opponent's
// move text and making moves; the game-level draws that the search does not
// look for (repetition, dead positions).
#pragma once

#include <string>

#include "orvanelle.hpp"

// The text of the starting position that "new" sets up.
inline constexpr const char* FEN_DEPART = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Returns the position a FEN text describes, reading leniently; first writes
// the dump of the cleared board into the log.
position convFEN(const char* texte);

// Returns a new game record: time control, starting FEN, the engine's side.
partie reglerPartie(cadence c, const char* fen, std::int16_t couleur);

// Records the opponent's name (null for none) and kind in enCours.
void reglerAdv(const char* nom, std::int16_t type);

// Returns the move a coordinate text (e2e4, e7e8q) names on enCours.courante;
// a coordinate it cannot read is 0. Prints the code line of a fifth character.
coup obtenirCoup(const char* texte);

// Returns the position after a move; the move is trusted, not checked.
position entrerCoup(position p, coup c);

// ---- positions since the last set-up, for the draws the search ignores

// Forgets the history and starts it with one position.
void initHistorique(const position& p);

// Records a position reached by a move.
void noterPosition(const position& p);

// Returns 1 when the last recorded position stands for the third time.
int repetitionTriple();

// Returns 1 when no sequence of legal moves can give mate: king against king,
// king and one knight or bishop against king, kings and bishops all on squares
// of one colour.
int materielInsuffisant(const position& p);
