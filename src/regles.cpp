// regles.cpp: the rules: move generators for each kind of piece, castling,
// the attack test and legality filter, and the end of the game (mate,
// stalemate, fifty moves, repetition, dead positions).
// The generators themselves, and how they decide each move, are in
// generateur.hpp.
#include "regles.hpp"

#include "generateur.hpp"
#include "jouer.hpp"

namespace {

using namespace generateur;

// Whether the code built for the bit-count instruction may run here: the
// build has such copies and the processor the instruction.
bool popcntDisponible()
{
#if ORVANELLE_POPCNT_A_LA_DEMANDE
    __builtin_cpu_init();  // (asked before main: the features are read first)
    return __builtin_cpu_supports("popcnt") != 0;
#else
    return false;
#endif
}

// ---------------------------------------------------------------- counting

// compterBits, or the processor's instruction when P: for the path that
// only runs on a processor that has it.
template <bool P>
inline int compterBitsP(masque m)
{
    if constexpr (P)
        return __builtin_popcountll(m);
    else
        return compterBits(m);
}

// The squares of one rank, as mask bits.
constexpr masque rangee(int y) { return masque{0x0101010101010101} << (y - 1); }

// Returns the number of moves the fast path lists, side to move C, writing
// none but those of the king, of en passant and of pinned pawns, each into
// a scratch block and counted there. Every other piece's moves are counted
// from masks, kind by kind, the order of the list not mattering here: a
// knight's jumps and a slider's open rays that land on no own piece and
// within its allowed targets; the free pawns all together, each kind of step
// as the shift of their mask (four moves to a promotion).
template <int C, bool P>
inline int compterRapide(generation& g)
{
    coup brouillon[16];
    int n = 0;
    // Runs one of the writing generators into the scratch block and returns
    // how many moves it wrote.
    auto compterEcrits = [&](auto genere) {
        g.fin = brouillon;
        g.limite = brouillon + 16;
        genere();
        return static_cast<int>(g.fin - brouillon);
    };
    const masque siens = g.m.siens, vides = g.m.vides, ennemis = ~(siens | vides), occupe = ~vides;
    const masque cible = ~siens & g.cibles;  // where a piece that is not pinned may land
    n += compterEcrits([&] { genererRoi<C, LIBRE>(g, g.roi); });
    for (masque m = g.m.pions & g.clouees; m != 0; m &= m - 1) {
        const int bit = std::countr_zero(m);
        n += compterEcrits([&] { genererPion<C, RESTREINT>(g, T.cellule[bit], cible & g.lignes[bit]); });
    }
    // a pinned knight never keeps to its pin
    for (masque m = g.m.cavaliersSiens & ~g.clouees; m != 0; m &= m - 1)
        n += compterBitsP<P>(T.sauts[std::countr_zero(m)] & cible);
    // a queen counts once along the diagonals, once along files and ranks
    auto sliders = [&](masque pieces, int premiere) {
        for (masque m = pieces; m != 0; m &= m - 1) {
            const int bit = std::countr_zero(m);
            masque atteint = (premiere == 0 ? porteeDroite(bit, occupe) : porteeDiagonale(bit, occupe)) & cible;
            if ((g.clouees >> bit) & 1) atteint &= g.lignes[bit];
            n += compterBitsP<P>(atteint);
        }
    };
    sliders(g.m.diagonauxSiens, 1);
    sliders(g.m.droitsSiens, 0);
    // Free pawns: one rank ahead is one bit up for White, down for Black; a
    // file towards a is eight bits down, towards h eight up. A pawn on its
    // last rank has no move, so none is shifted across a file's end.
    constexpr int finale = C == BLANC ? 8 : 1, avantDerniere = C == BLANC ? 7 : 2, depart = C == BLANC ? 2 : 7,
                  priseEnPassant = C == BLANC ? 5 : 4;
    auto avancer = [](masque m, int rangs) { return C == BLANC ? m << rangs : m >> rangs; };
    const masque libres = g.m.pions & ~g.clouees & ~rangee(finale);
    const masque cibles = g.cibles;
    auto pas = [&](masque pions) {
        const masque simple = avancer(pions, 1) & vides;
        const masque versA = (C == BLANC ? pions >> 7 : pions >> 9) & ennemis;
        const masque versH = (C == BLANC ? pions << 9 : pions << 7) & ennemis;
        return compterBitsP<P>(simple & cibles) + compterBitsP<P>(versA & cibles) + compterBitsP<P>(versH & cibles);
    };
    const masque promus = libres & rangee(avantDerniere);
    n += pas(libres & ~promus) + 4 * pas(promus);
    n += compterBitsP<P>(avancer(avancer(libres & rangee(depart), 1) & vides, 1) & vides & cibles);
    if (g.p->enPassant != 0)
        for (masque m = libres & rangee(priseEnPassant); m != 0; m &= m - 1) {
            const int s = T.cellule[std::countr_zero(m)];
            n += compterEcrits([&] { genererEnPassant<C, LIBRE>(g, s); });
        }
    return n;
}

// compterRapide on the side to move, with the count of bits it is built for.
template <bool P>
inline int compterSelonTrait(generation& g)
{
    return g.t == BLANC ? compterRapide<BLANC, P>(g) : compterRapide<NOIR, P>(g);
}

#if ORVANELLE_POPCNT_A_LA_DEMANDE
// A copy of the count built for the bit-count instruction, taken when the
// processor has it: the count of bits is most of the counting's work.
ORVANELLE_CIBLE_POPCNT ORVANELLE_APLATIR int compterAvecInstruction(generation& g)
{
    return compterSelonTrait<true>(g);
}

inline int compterSelonProcesseur(generation& g)
{
    return popcntPris.load(std::memory_order_relaxed) ? compterAvecInstruction(g) : compterSelonTrait<false>(g);
}
#else
#if defined(__POPCNT__)
constexpr bool instructionPopcnt = true;
#else
constexpr bool instructionPopcnt = false;  // std::popcount may be a call: the sum in place is kept
#endif
inline int compterSelonProcesseur(generation& g) { return compterSelonTrait<instructionPopcnt>(g); }
#endif

// Appends to p's list the moves of the piece on (x, y), on p's path, by
// genere(g, mode, autorise) where mode is a std::integral_constant<mode, M>.
template <class F>
void genererUnePiece(position* p, int x, int y, F genere)
{
    generation g;
    const bool rapide = preparer(g, p, true);
    ouvrirListe(g, p);
    const int s = indice(x, y);
    if (!rapide) {
        genere(g, std::integral_constant<mode, LITTERAL>{}, TOUT);
    } else {
        const masque autorise = autorises(g, s, T.bit[s]);
        if (autorise == TOUT)
            genere(g, std::integral_constant<mode, LIBRE>{}, autorise);
        else
            genere(g, std::integral_constant<mode, RESTREINT>{}, autorise);
    }
    conclure(g);
}

// Generates the whole list, on the fast path when permitted and possible.
// Everything it calls is inlined into it, so that the generation's state
// stays in registers.
ORVANELLE_APLATIR void genererListe(position* p, bool rapidePermis)
{
    generation g;
    const bool rapide = preparer(g, p, rapidePermis);
    ouvrirListe(g, p);
    if (rapide && g.t == BLANC) {
        genererRapide<BLANC>(g);
    } else if (rapide) {
        genererRapide<NOIR>(g);
    } else {
        for (int x = 1; x <= 8; ++x)
            for (int y = 1; y <= 8; ++y) {
                const int s = indice(x, y);
                genererPiece<0, LITTERAL>(g, g.b[s] * g.t, s, TOUT);
            }
    }
    conclure(g);
}

}  // namespace

std::atomic<bool> generateur::popcntPris{popcntDisponible()};

bool reglerInstructionPopcnt(bool actif)
{
    popcntPris.store(actif && popcntDisponible(), std::memory_order_relaxed);
    return popcntPris.load(std::memory_order_relaxed);
}

caseEchiquier trouverPiece(const position& p, std::int16_t piece)
{
    int i = chercherCellule(p, piece);
    return i == 0 ? caseEchiquier{0, 0} : caseDe(i);
}

int verifierCase(const position& p, const caseEchiquier* sq, int camp)
{
    assert(sq->colonne >= 1 && sq->colonne <= 8 && sq->rangee >= 1 && sq->rangee <= 8);
    assert(camp == BLANC || camp == NOIR);
    return attaquee(cellules(p), sq->colonne, sq->rangee, camp);
}

int verifierCoup(const position& p, coup c) { return coupLegalLitteral(p, c) ? 1 : 0; }

// A full block takes no more.
void ajouterCoupPossible(position* p, coup c)
{
    if (!verifierCoup(*p, c)) return;
    assert(p->nbPossibles < CAPACITE_COUPS);
    if (p->nbPossibles >= CAPACITE_COUPS) return;
    p->possibles[p->nbPossibles++] = c;
}

// Each runs its piece's generator on the path the whole position takes.
void coupsPion(position* p, int x, int y)
{
    genererUnePiece(p, x, y, [&](generation& g, auto m, masque a) { genererPion<0, decltype(m)::value>(g, indice(x, y), a); });
}

void coupsCav(position* p, int x, int y)
{
    genererUnePiece(p, x, y, [&](generation& g, auto m, masque a) { genererCav<0, decltype(m)::value>(g, indice(x, y), a); });
}

void coupsFtd(position* p, int x, int y, int premiere, int derniere, int pas)
{
    genererUnePiece(p, x, y, [&](generation& g, auto m, masque a) {
        genererFtd<0, decltype(m)::value>(g, indice(x, y), premiere, derniere, pas, a);
    });
}

void coupsRoi(position* p, int x, int y)
{
    genererUnePiece(p, x, y, [&](generation& g, auto m, masque) { genererRoi<0, decltype(m)::value>(g, indice(x, y)); });
}

void genererTout(position* p) { genererListe(p, true); }

void genererLitteral(position* p) { genererListe(p, false); }

// The literal path lists its moves into a block of its own and counts them.
int compterCoups(position* p)
{
    generation g;
    coup* const possibles = p->possibles;
    const std::int16_t nbPossibles = p->nbPossibles;
    p->nbPossibles = 0;
    int n;
    if (preparer(g, p, true)) {
        n = compterSelonProcesseur(g);
    } else {
        listeCoups bloc;
        p->possibles = bloc.coups;
        genererLitteral(p);
        n = p->nbPossibles;
    }
    p->possibles = possibles;
    p->nbPossibles = nbPossibles;
#ifndef NDEBUG
    listeCoups verification;
    position q = *p;
    q.possibles = verification.coups;
    q.nbPossibles = 0;
    genererTout(&q);
    assert(n == q.nbPossibles);
#endif
    return n;
}

// A side to move without a king, or no side at all, has no king to be
// attacked: without moves that is 'P'.
char resultat(const position& p)
{
    if (cinquanteCoups(p)) return 'C';
    if (p.nbPossibles != 0) return '*';
    if (p.trait != BLANC && p.trait != NOIR) return 'P';
    caseEchiquier roi = trouverPiece(p, static_cast<std::int16_t>(p.trait * 6));
    if (roi.colonne == 0) return 'P';
    if (verifierCase(p, &roi, -p.trait)) return p.trait == BLANC ? 'N' : 'B';
    return 'P';
}

// The en-passant file is kept after every double step, so a repetition is
// claimed a little later than the rules allow, never falsely.
bool memePosition(const position& a, const position& b)
{
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            if (a.echiquier[x][y] != b.echiquier[x][y]) return false;
    return a.trait == b.trait && a.roque == b.roque && a.enPassant == b.enPassant;
}

int repetitionTriple(std::span<const position> positions)
{
    if (positions.empty()) return 0;
    const position& derniere = positions.back();
    int fois = 0;
    for (const position& p : positions)
        if (memePosition(p, derniere)) ++fois;
    return fois >= 3;
}

int materielInsuffisant(const position& p)
{
    int mineurs = 0, cavaliers = 0, fousClairs = 0, fousFonces = 0;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) {
            int v = p.echiquier[x][y];
            if (v < 0) v = -v;
            if (v == VIDE || v == ROI) continue;
            if (v == CAVALIER) {
                ++cavaliers;
                ++mineurs;
            } else if (v == FOU) {
                ++mineurs;
                if ((x + y) % 2) ++fousClairs; else ++fousFonces;
            } else {
                return 0;  // a pawn, rook or queen can still mate
            }
        }
    if (mineurs <= 1) return 1;
    return cavaliers == 0 && (fousClairs == 0 || fousFonces == 0);
}

char issueDePartie(const position& p, std::span<const position> positions)
{
    const char lettre = resultat(p);
    if (lettre != '*') return lettre;
    if (repetitionTriple(positions)) return 'R';
    if (materielInsuffisant(p)) return 'M';
    return '*';
}
