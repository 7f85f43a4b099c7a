// partie.hpp: the game model: reading a FEN text and setting up a game, the
// text of a move (read and written), the positions of the game since its
// set-up (for take-backs and repetitions), and setting up a position piece
// by piece as a GUI's edit mode does. Making a move is jouer.hpp's, which
// the game's users get with this header.
#pragma once

#include <cassert>
#include <span>
#include <string>
#include <vector>

#include "jouer.hpp"
#include "orvanelle.hpp"

// The text of the starting position that "new" sets up.
inline constexpr const char* FEN_DEPART = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// ---- set-up

// Returns the position a FEN text describes, reading leniently; first writes
// the dump of the cleared board into the log.
position convFEN(const char* texte);

// Returns the position a FEN text describes, read as convFEN reads it,
// without the dump of the cleared board in the log (a set-up the interface
// did not ask for).
position convFENSansJournal(const char* texte);

// Returns a new game record: time control, starting FEN, the engine's side;
// no "st" limit, the default depth, the history at its set-up position.
partie reglerPartie(cadence c, const char* fen, std::int16_t couleur);

// Returns the game record reglerPartie builds, from a position already read.
partie reglerPartieDepuis(cadence c, const position& depart, std::int16_t couleur);

// Records the opponent's name (null for none) and kind in enCours.
void reglerAdv(const char* nom, std::int16_t type);

// ---- move text

// Returns the move a coordinate text (e2e4, e7e8q) names on enCours.courante;
// a coordinate it cannot read is 0. Prints the code line of a fifth character.
coup obtenirCoup(const char* texte);

// Returns the four coordinates of a text of 4 or 5 characters (0 for one it
// cannot read; all 0 for another length), nature 0; prints nothing.
coup lireCoordonnees(const std::string& texte);

// True when a word reads as a move by its text alone: four coordinates, and
// perhaps a fifth character.
bool ressembleAUnCoup(const std::string& mot);

// Returns the four-character text of a move's squares, e7e8.
std::string texteCases(coup c);

// Returns the text of a move as the engine sends it: its squares, then the
// promotion letter (q, r, b, n) if any.
std::string texteCoup(coup c);

// Returns the moves of a line as the engine sends them, each after a space.
std::string texteLigne(const coup* coups, int nb);

// Returns the "moves" listing of a list: each move's squares and a space,
// sixteen moves a line; an empty list gives an empty text.
std::string texteListe(const coup* coups, int nb);

// Returns p ready for an opponent's move c read by obtenirCoup: when c is a
// pawn's diagonal step onto an empty square with an enemy pawn beside the
// mover on the file it steps to, p's en-passant file becomes that file,
// whatever it was. A GUI hands a set-up position over in edit mode, which
// carries no en-passant file, and only that capture makes such a move legal.
position avecPriseEnPassant(position p, coup c);

// ---- the positions of the game since its set-up

// Forgets the history and starts it with one position.
void initHistorique(const position& p);

// Records a position reached by a move.
void noterPosition(const position& p);

// Takes the last move back: drops the last position and returns true with the
// one before it in p; false, with nothing changed, at the set-up position.
bool reprendrePosition(position& p);

// Returns the number of moves played since the set-up (taken back ones aside).
std::size_t coupsDepuisLeDepart();

// Gives the current position p (the history's last) the side to move trait.
// The moves before it can still be taken back; while the side differs from
// the one play brought, repetitions are counted from this position on.
void changerTrait(position& p, std::int16_t trait);

// The positions that count for repetitions, the current one last: those
// since the set-up, or since the last change of the side to move that still
// stands.
std::span<const position> positionsJouees();

// ---- edit mode: a position set up piece by piece

// Returns p with every playing square empty.
position viderEchiquier(position p);

// Puts on p what an edit word says: a piece letter P N B R Q K and a square
// (Pe4) places a piece of colour couleur, x and a square (xe4) empties it.
// Returns false, with p unchanged, for any other word.
bool editerCase(position& p, const std::string& mot, int couleur);

// Returns p ready to play from: a castling right for each king and rook on
// their original squares, no en-passant file, move counter 0.
position finirEdition(position p);
