// partie.hpp: the game model: reading a FEN text and setting up a game, the
// text of a move (read and written), making moves, the positions of the game
// since its set-up (for take-backs and repetitions), and setting up a
// position piece by piece as a GUI's edit mode does.
#pragma once

#include <cassert>
#include <span>
#include <string>
#include <vector>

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

// Returns a new game record: time control, starting FEN, the engine's side.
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

// ---- making moves (entrerCoup, defined below, is inlined into the search)

// Returns the position after a move; the move is trusted, not checked.
inline position entrerCoup(const position& p, coup c);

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

// ---- move making

// One castling, by move kind: the side, its home rank, the king's and the
// rook's files before and after, the right it needs and the rights it leaves
// (the other side's two; any bit beyond the four goes too).
struct roqueDef {
    std::int16_t nature;
    std::int16_t camp;
    std::int16_t rangee;
    std::int16_t roiDepart;
    std::int16_t roiArrivee;
    std::int16_t tourDepart;
    std::int16_t tourArrivee;
    std::int16_t droit;
    std::int16_t droitsGardes;
};

// The four castlings, in the order of their move kinds 10..13.
inline constexpr roqueDef ROQUES[4] = {
    {PETIT_ROQUE_BLANC, BLANC, 1, 5, 7, 8, 6, ROQUE_PETIT_BLANC, ROQUE_PETIT_NOIR | ROQUE_GRAND_NOIR},
    {GRAND_ROQUE_BLANC, BLANC, 1, 5, 3, 1, 4, ROQUE_GRAND_BLANC, ROQUE_PETIT_NOIR | ROQUE_GRAND_NOIR},
    {PETIT_ROQUE_NOIR, NOIR, 8, 5, 7, 8, 6, ROQUE_PETIT_NOIR, ROQUE_PETIT_BLANC | ROQUE_GRAND_BLANC},
    {GRAND_ROQUE_NOIR, NOIR, 8, 5, 3, 1, 4, ROQUE_GRAND_NOIR, ROQUE_PETIT_BLANC | ROQUE_GRAND_BLANC},
};
static_assert([] {
    for (int i = 0; i < 4; ++i)
        if (ROQUES[i].nature != PETIT_ROQUE_BLANC + i || ROQUES[i].rangee != (ROQUES[i].camp == BLANC ? 1 : 8))
            return false;
    return true;
}(), "the castling table follows the move kinds");

// True when a move kind is a castling.
constexpr bool estRoque(int nature) { return nature >= PETIT_ROQUE_BLANC && nature <= GRAND_ROQUE_NOIR; }

// Returns the castling of a move kind 10..13.
constexpr const roqueDef& roqueDe(int nature) { return ROQUES[nature - PETIT_ROQUE_BLANC]; }

// What making a move keeps of the castling rights: roque AND the entry of
// the piece that moves (a king loses both its side's rights wherever it
// stands, a rook its corner's right when it leaves that corner) AND the
// entry of the target cell (whatever lands on a corner takes that corner's
// right away); an entry that takes a right away also clears the bits beyond
// the four (a lenient FEN reading can set them). Indexed
// [piece + 6][10 * file + rank] and [10 * file + rank].
struct masquesRoque {
    std::int16_t depart[13][100];
    std::int16_t arrivee[100];
};

inline constexpr masquesRoque MASQUES_ROQUE = [] {
    constexpr std::int16_t tous = ROQUE_PETIT_BLANC | ROQUE_GRAND_BLANC | ROQUE_PETIT_NOIR | ROQUE_GRAND_NOIR;
    constexpr std::int16_t garder = -1;  // every bit
    masquesRoque m{};
    for (int i = 0; i < 100; ++i) {
        m.arrivee[i] = garder;
        for (int piece = 0; piece < 13; ++piece) m.depart[piece][i] = garder;
    }
    for (const roqueDef& r : ROQUES) {
        for (int i = 0; i < 100; ++i) m.depart[ROI * r.camp + 6][i] = r.droitsGardes;
        const int coin = 10 * r.tourDepart + r.rangee;
        m.depart[TOUR * r.camp + 6][coin] = tous & ~r.droit;
        m.arrivee[coin] = tous & ~r.droit;
    }
    return m;
}();
static_assert(MASQUES_ROQUE.depart[ROI + 6][51] == 10 && MASQUES_ROQUE.depart[-ROI + 6][44] == 5 &&
              MASQUES_ROQUE.depart[TOUR + 6][81] == 14 && MASQUES_ROQUE.depart[TOUR + 6][11] == 11 &&
              MASQUES_ROQUE.depart[-TOUR + 6][88] == 13 && MASQUES_ROQUE.depart[-TOUR + 6][18] == 7 &&
              MASQUES_ROQUE.depart[TOUR + 6][88] == -1 && MASQUES_ROQUE.depart[DAME + 6][81] == -1 &&
              MASQUES_ROQUE.arrivee[81] == 14 && MASQUES_ROQUE.arrivee[18] == 7 && MASQUES_ROQUE.arrivee[55] == -1,
              "the castling rights a move keeps");

// Calls poser(x, y, before, after) for each cell a move writes, in the order
// making it writes them; before is what the cell holds at that point when
// the move's cells are distinct (as in every generated move). The to-square
// takes the moving piece and the from-square empties; then en passant
// empties the taken pawn's cell (when a file is set), a promotion puts the
// new piece on the to-square, and castling moves the rook.
// This form is given the codes of the from- and to-squares (piece, prise),
// which a caller may already hold.
template <class F>
inline void ecrituresCoup(const position& avant, coup c, std::int16_t piece, std::int16_t prise, F&& poser)
{
    assert(piece == avant.echiquier[c.xDep][c.yDep] && prise == avant.echiquier[c.xArr][c.yArr]);
    const auto& b = avant.echiquier;
    poser(c.xArr, c.yArr, prise, piece);
    poser(c.xDep, c.yDep, piece, VIDE);
    switch (c.nature) {
        case PRISE_EN_PASSANT:
            if (avant.enPassant != 0) {
                const int y = (avant.trait + 9) / 2;
                poser(avant.enPassant, y, b[avant.enPassant][y], VIDE);
            }
            break;
        case CAVALIER:
        case FOU:
        case TOUR:
        case DAME:
            poser(c.xArr, c.yArr, piece, static_cast<std::int16_t>(c.nature * avant.trait));
            break;
        case PETIT_ROQUE_BLANC:
        case GRAND_ROQUE_BLANC:
        case PETIT_ROQUE_NOIR:
        case GRAND_ROQUE_NOIR: {
            const roqueDef& r = roqueDe(c.nature);
            poser(r.tourDepart, r.rangee, b[r.tourDepart][r.rangee], VIDE);
            poser(r.tourArrivee, r.rangee, b[r.tourArrivee][r.rangee], static_cast<std::int16_t>(TOUR * r.camp));
            break;
        }
        default:
            break;
    }
}

template <class F>
inline void ecrituresCoup(const position& avant, coup c, F&& poser)
{
    ecrituresCoup(avant, c, avant.echiquier[c.xDep][c.yDep], avant.echiquier[c.xArr][c.yArr], poser);
}

// Plays a move on p itself, as entrerCoup plays it on a copy, calling
// noter(x, y, avant) for each cell it writes, before writing it.
template <class F>
inline void jouerEnPlace(position& p, coup c, F&& noter)
{
    assert(c.xDep >= 0 && c.xDep <= 9 && c.yDep >= 0 && c.yDep <= 9);
    assert(c.xArr >= 0 && c.xArr <= 9 && c.yArr >= 0 && c.yArr <= 9);
    const std::int16_t piece = p.echiquier[c.xDep][c.yDep];
    const std::int16_t prise = p.echiquier[c.xArr][c.yArr];

    if (prise != VIDE || piece == PION || piece == -PION)
        p.coups = 0.0f;
    else
        p.coups += 0.5f;

    if (p.roque != 0) {  // nothing to clear otherwise
        const int depart = 10 * c.xDep + c.yDep, arrivee = 10 * c.xArr + c.yArr;
        if (piece >= -ROI && piece <= ROI) p.roque &= MASQUES_ROQUE.depart[piece + 6][depart];
        p.roque &= MASQUES_ROQUE.arrivee[arrivee];
    }

    // each cell is read for its old code before it is written (a promotion
    // writes its square twice, the second time after the pawn), so the
    // board may be the one the writes are read from
    ecrituresCoup(p, c, piece, prise, [&](int x, int y, std::int16_t avant, std::int16_t apres) {
        noter(x, y, avant);
        p.echiquier[x][y] = apres;
    });
    if (c.nature == DOUBLE_PAS) {
        p.enPassant = c.xDep;
    } else {
        p.enPassant = 0;
        if (estRoque(c.nature)) p.roque &= roqueDe(c.nature).droitsGardes;
    }
    p.trait = static_cast<std::int16_t>(-p.trait);
}

// Returns the position after a move; the move is trusted, not checked. Keeps
// the move counter, the castling rights and the en-passant file.
inline position entrerCoup(const position& avant, coup c)
{
    position p = avant;
    jouerEnPlace(p, c, [](int, int, std::int16_t) {});
    assert(!positionBienFormee(avant) || positionBienFormee(p));
    return p;
}
