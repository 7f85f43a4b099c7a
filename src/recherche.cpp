// recherche.cpp: move generation for a whole position, perft, the material
// evaluation, the alpha-beta search with its tie-break random generator, and
// the deepening of one search with its limits, stop requests and reports.
//
// One search runs at a time, on the thread fil starts for it. Before any
// command that changes the game, fil asks it to stop: the search looks at
// its stop requests at every node and gives up at once, playing nothing
// (or, asked for its move, giving the move of its last finished iteration).
// It reads the game and plays its move under verrouPartie, so it never moves
// in a position that is no longer current.
#include "recherche.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <vector>

#include "generateur.hpp"
#include "parallele.hpp"
#include "partie.hpp"
#include "plateforme.hpp"
#include "regles.hpp"
#include "sortie.hpp"
#include "temps.hpp"

namespace {

// ---- the stop requests (set by the thread that controls the search)

std::atomic<int> arretDemande{0};  // give up now, playing nothing
std::atomic<int> coupImmediat{0};  // give the last finished iteration's move now
std::atomic<int> enRecherche{0};   // a search has started and still owes its move (cleared under the game lock)
std::mutex verrouSignal;           // with signalRecherche: wakes a search waiting for the requests above
std::condition_variable signalRecherche;

// ---- the state of one search, touched only by the thread that runs it

// The limits in force and the time they count from: ponderhit changes both
// while the search runs (under verrouLimites).
struct limitesEnCours {
    limitesRecherche limites{};
    instant debut{};
    bool anticipee = false;      // pondering: no limit of time yet, and a wait at the end
    limitesRecherche apres{};    // the limits ponderhit brings
};
std::mutex verrouLimites;
limitesEnCours enCoursLimites;

struct etatRecherche {
    demandeRecherche demande{};
    bool (*arretExterieur)() = nullptr;  // asked at each control whether to stop
    std::uint64_t noeuds = 0;            // alphabeta calls
    std::uint64_t prochainControle = 0;  // the count at which the next control comes
    bool interrompue = false;            // the current iteration was cut short
    bool iterationFinie = false;         // an iteration has finished: "move now" and the limits apply
    instant debut{};                     // when the search began
};
etatRecherche etat;

// What the nodes read and change at every step, the calling thread's own:
// alphabeta loads it from etat and the generator on entry and writes it back
// on return; a worker of a split node searches its task with its own. A
// thread-local of an executable is addressed as a global is.
struct etatFil {
    std::uint64_t noeuds;            // alphabeta calls
    std::uint64_t prochainControle;  // the count at which the next control comes
    std::uint32_t alea;              // the tie-break generator's state
    bool interrompue;                // the current iteration (or task) was cut short
    bool iterationFinie;             // an iteration has finished: "move now" and the limits apply
    bool tache;                      // a worker's task: its own controls (controleDeTache)
    bool partage;                    // the search's own thread with workers: its nodes may split
};
thread_local etatFil ceFil{};

constexpr std::uint64_t PERIODE_CONTROLE = 4096;  // nodes between two looks at the clock

// The control of a worker's task (see the split node): true when the task
// was withdrawn or has reached its node limit.
bool controleDeTache();

// Returns the limits in force and when they began.
limitesEnCours lireLimites()
{
    std::lock_guard<std::mutex> verrou(verrouLimites);
    return enCoursLimites;
}

// Sets the count of the next control: PERIODE_CONTROLE nodes on, or the node
// count limit when that comes first.
std::uint64_t controleSuivant(std::uint64_t noeuds, std::uint64_t limiteNoeuds)
{
    const std::uint64_t prochain = noeuds + PERIODE_CONTROLE;
    return limiteNoeuds != 0 && prochain > limiteNoeuds && noeuds < limiteNoeuds ? limiteNoeuds : prochain;
}

void planifierControle(std::uint64_t limiteNoeuds)
{
    ceFil.prochainControle = controleSuivant(ceFil.noeuds, limiteNoeuds);
}

// True when the search must stop, looked at every PERIODE_CONTROLE nodes and
// at the node count limit: once an iteration has finished, its time limit has
// passed or the count has been reached; or the outside says so.
bool controlePeriodique()
{
    if (ceFil.tache) return controleDeTache();
    const limitesEnCours l = lireLimites();
    planifierControle(l.limites.noeuds);
    if (ceFil.iterationFinie) {
        if (l.limites.noeuds != 0 && ceFil.noeuds >= l.limites.noeuds) return true;
        if (l.limites.limite != SANS_LIMITE && ecart(l.debut, lireHorloge()) >= l.limites.limite) return true;
    }
    return etat.arretExterieur != nullptr && etat.arretExterieur();
}

// True when the search must give up the iteration it is in.
inline bool doitArreter()
{
    if (ceFil.interrompue) return true;
    if (arretDemande.load(std::memory_order_relaxed)) return ceFil.interrompue = true;
    if (ceFil.iterationFinie && coupImmediat.load(std::memory_order_relaxed)) return ceFil.interrompue = true;
    if (ceFil.noeuds >= ceFil.prochainControle && controlePeriodique()) return ceFil.interrompue = true;
    return false;
}

// True when a root move is one of those the search was restricted to.
bool racineAutorisee(coup c)
{
    for (const coup& m : etat.demande.racine)
        if (m == c) return true;
    return false;
}

// Keeps in a root list only the moves the search was restricted to, in their
// order.
void restreindreRacine(position& p, listeCoups& coups)
{
    int n = 0;
    for (int i = 0; i < coups.nb; ++i)
        if (racineAutorisee(coups.coups[i])) coups.coups[n++] = coups.coups[i];
    coups.nb = n;
    p.nbPossibles = static_cast<std::int16_t>(n);
}

// ---- the tie-break generator

std::uint32_t etatAlea = 1;

constexpr std::uint32_t ALEA_MUL = 1103515245u, ALEA_INC = 12345u;

// The generator's state after k steps is a * x + c, x the state before:
// SAUTS[k] for k up to MAX_SAUT, so that a run of draws is skipped in one
// step.
struct saut {
    std::uint32_t a;
    std::uint32_t c;
};
constexpr int MAX_SAUT = 256;
constexpr std::array<saut, MAX_SAUT + 1> SAUTS = [] {
    std::array<saut, MAX_SAUT + 1> t{};
    t[0] = saut{1u, 0u};
    for (int k = 0; k < MAX_SAUT; ++k) t[k + 1] = saut{t[k].a * ALEA_MUL, t[k].c * ALEA_MUL + ALEA_INC};
    return t;
}();

// The generator's state n steps after x, for any n (the steps of 2^k
// composed: they commute, being powers of one map).
constexpr std::uint32_t sauterLoin(std::uint32_t x, std::uint32_t n)
{
    std::uint32_t a = ALEA_MUL, c = ALEA_INC;  // the step of 2^k: x -> a * x + c
    for (; n != 0; n >>= 1) {
        if (n & 1u) x = a * x + c;
        c = (a + 1u) * c;
        a *= a;
    }
    return x;
}

// The number of steps, modulo 2^32, from state de to state vers. The
// multiplier is 1 modulo 4 and the increment odd, so the low k bits of the
// state run through all 2^k values in turn: bit k of the distance is the
// one that makes bit k agree once the lower bits' steps are made.
constexpr std::uint32_t distanceAlea(std::uint32_t de, std::uint32_t vers)
{
    std::uint32_t a = ALEA_MUL, c = ALEA_INC, d = 0;
    for (std::uint32_t bit = 1; de != vers; bit <<= 1) {
        if ((de & bit) != (vers & bit)) {
            de = a * de + c;
            d |= bit;
        }
        c = (a + 1u) * c;
        a *= a;
    }
    return d;
}
static_assert(distanceAlea(12345u, sauterLoin(12345u, 3000000001u)) == 3000000001u);
static_assert(sauterLoin(7u, 2u) == (7u * ALEA_MUL + ALEA_INC) * ALEA_MUL + ALEA_INC);

// The value a state of the generator gives, 0..32767.
constexpr std::int16_t valeurAlea(std::uint32_t x) { return static_cast<std::int16_t>((x / 65536u) % 32768u); }

// The next value of the calling thread's generator (ceFil.alea).
inline std::int16_t tirerAleaFil()
{
    ceFil.alea = ceFil.alea * ALEA_MUL + ALEA_INC;
    return valeurAlea(ceFil.alea);
}

// Material values, the one table they come from: White pawn, knight,
// bishop, rook, queen, then Black's.
constexpr std::int16_t VALEURS[10] = {100, 300, 325, 500, 900, -100, -300, -325, -500, -900};

// The value of a square holding code v, at the index of v's low byte (kings,
// empty squares and the border: 0): a White piece of code p takes
// VALEURS[p - 1], a Black one VALEURS[4 - p]. Read without a branch, so
// that the values a move trades cancel where they can.
constexpr std::array<std::int16_t, 256> VALEUR_CASE = [] {
    std::array<std::int16_t, 256> t{};
    for (int v = -DAME; v <= DAME; ++v)
        if (v != 0) t[static_cast<std::uint8_t>(v)] = VALEURS[v > 0 ? v - 1 : 4 - v];
    return t;
}();

}  // namespace

// ---------------------------------------------------------------- generation

// The printed form is sixteen moves a line, each followed by a space.
void chercherCoups(position* p, int affiche, listeCoups& liste)
{
    p->possibles = liste.coups;
    p->nbPossibles = 0;
    genererTout(p);
    liste.nb = p->nbPossibles;
    if (affiche && p->nbPossibles > 0) ecrireEcran(texteListe(p->possibles, p->nbPossibles));
}

bool estLegal(const position& p, coup c)
{
    position q = p;
    listeCoups coups;
    chercherCoups(&q, 0, coups);
    for (const coup m : coups)
        if (m == c) return true;
    return false;
}

namespace {

// compterFeuilles on a position of its own, which the caller's entrerCoup
// builds in place and the generation fills.
std::uint64_t feuillesSous(position p, int profondeur)
{
    if (profondeur == 1) return static_cast<std::uint64_t>(compterCoups(&p));
    listeCoups coups;
    chercherCoups(&p, 0, coups);
    std::uint64_t total = 0;
    for (const coup c : coups) total += feuillesSous(entrerCoup(p, c), profondeur - 1);
    return total;
}

}  // namespace

std::uint64_t compterFeuilles(const position& p, int profondeur)
{
    if (profondeur <= 0) return 1;
    return feuillesSous(p, profondeur);
}

// ---------------------------------------------------------------- evaluation

namespace {

// The material of a square holding code v: the piece's value, positive for
// White and negative for Black; kings, empty squares and any other code 0.
inline int valeurCase(int v) { return v >= -128 && v <= 127 ? VALEUR_CASE[static_cast<std::uint8_t>(v)] : 0; }

// valeurCase of a well-formed board's code (a piece, empty, the border),
// without the test of range.
inline int valeurCellule(int v)
{
    assert(v == HORS || (v >= -ROI && v <= ROI));
    return VALEUR_CASE[static_cast<std::uint8_t>(v)];
}

// Returns the material balance of p, unbounded: the plain sum over files
// 1..8 and ranks 1..8.
int materiel(const position& p)
{
    int somme = 0;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) somme += valeurCase(p.echiquier[x][y]);
    return somme;
}

// Returns a material balance as a static score, kept inside the scores no
// finished game has.
inline std::int16_t scoreStatique(int somme)
{
    if (somme > SCORE_STATIQUE_MAX) return SCORE_STATIQUE_MAX;
    if (somme < -SCORE_STATIQUE_MAX) return -SCORE_STATIQUE_MAX;
    return static_cast<std::int16_t>(somme);
}

// Returns the material of the position c leads to from p, whose material is
// somme, without making the move: each cell the move writes (as making it
// writes them) trades the value it held for the one it takes. piece and
// prise are the codes of c's from- and to-squares.
inline int materielApres(const position& p, int somme, coup c, std::int16_t piece, std::int16_t prise)
{
    assert(c.xDep != c.xArr || c.yDep != c.yArr);  // distinct cells, as ecrituresCoup's before needs
    ecrituresCoup(p, c, piece, prise, [&](int, int, std::int16_t avant, std::int16_t apres) {
        somme += valeurCellule(apres) - valeurCellule(avant);
    });
    return somme;
}

inline int materielApres(const position& p, int somme, coup c)
{
    return materielApres(p, somme, c, p.echiquier[c.xDep][c.yDep], p.echiquier[c.xArr][c.yArr]);
}

}  // namespace

// Returns the material balance from White's side, kept inside the scores no
// finished game has (a set-up with more material than that counts as that).
std::int16_t evalStat(const position& p) { return scoreStatique(materiel(p)); }

// ---------------------------------------------------------------- search

namespace {

// Counts a node of the search; true when the search must give up.
inline bool compterNoeud()
{
    ++ceFil.noeuds;
    return doitArreter();
}

// A line as the search builds it: its score and tie-break (those of the
// position at its end), and its moves, the one played at ply n in coups[n],
// from the ply of the node that holds it up to fin, exclusive. A node's line
// is its move followed by its best child's line, at the plies below, so a
// line is never shifted and no position travels with it.
struct ligneRecherche {
    std::int16_t valeur;
    std::int16_t alea;
    int fin;
    coup coups[LONGUEUR_LIGNE];
};

// The leaf rule: a position at the leaf ply scores its material alone, as a
// static score, and draws one tie-break number; nothing is generated there,
// so a mate or stalemate at that ply counts as material.
struct feuille {
    std::int16_t valeur;
    std::int16_t alea;
};
inline feuille noterFeuille(int somme) { return feuille{scoreStatique(somme), tirerAleaFil()}; }

// Writes the score of a finished game into sortie, from its result letter,
// and draws its tie-break: a mate at ply niveau scores SCORE_MAT less
// niveau for the side that mates, any draw 0.
void finirPartie(char fin, int niveau, ligneRecherche& sortie)
{
    sortie.alea = tirerAleaFil();
    if (fin == 'B')
        sortie.valeur = static_cast<std::int16_t>(SCORE_MAT - niveau);
    else if (fin == 'N')
        sortie.valeur = static_cast<std::int16_t>(niveau - SCORE_MAT);
    else
        sortie.valeur = 0;
}

// The best move of a node so far, as its moves are searched: the bests for
// White and for Black (a node changes only its own side's), the tie-break
// and the move, and which of the node's child lines holds the best line.
struct choix {
    bool blanc;  // White to move: the node maximises
    std::int16_t alpha;
    std::int16_t beta;
    std::int16_t blancs = -SCORE_MAT;
    std::int16_t noirs = SCORE_MAT;
    std::int16_t alea = -32768;
    coup c;
    int indice = -1;

    choix(bool b, std::int16_t a, std::int16_t be, coup premier) : blanc(b), alpha(a), beta(be), c(premier) {}

    // Takes a searched move into account, prendre() noting it when it
    // becomes the best; true when the node cuts off.
    template <class F>
    bool examiner(std::int16_t score, std::int16_t tirage, F prendre)
    {
        if (blanc ? score > blancs : score < noirs) {
            (blanc ? blancs : noirs) = score;
            alea = tirage;
            prendre();
            return blanc ? blancs > beta : noirs < alpha;
        }
        if (score == (blanc ? blancs : noirs) && tirage > alea) {
            alea = tirage;
            prendre();
        }
        return false;
    }

    // examiner for move m, whose line is the child line libre.
    bool retenir(std::int16_t score, std::int16_t tirage, coup m, int libre)
    {
        return examiner(score, tirage, [&] {
            c = m;
            indice = libre;
        });
    }

    // Gives the node's score and tie-break, and puts its best move in front
    // of the line already in sortie, at ply niveau.
    void rendre(int niveau, ligneRecherche& sortie) const
    {
        sortie.valeur = blanc ? blancs : noirs;
        sortie.alea = alea;
        sortie.coups[niveau] = c;
    }
};

// The nodes above the leaves count the moves that take nothing in runs,
// unless told otherwise.
std::atomic<bool> calmesComptes{true};

// The moves of a node above the leaves scored one by one as the generator
// writes them, piece by piece (see auDessusDesFeuilles); returns
// how many were scored, -1 when the search must give up.
int feuillesEcrites(position& p, int somme, int niveau, choix& meilleur)
{
    generateur::parcours coups(&p);
    int vus = 0;
    const bool restreinte = niveau == 0 && !etat.demande.racine.empty();
    while (coups.suivante())
        for (const coup* m = coups.debut(); m != coups.fin(); ++m) {
            const coup c = *m;
            if (restreinte && !racineAutorisee(c)) continue;
            ++vus;
            if (compterNoeud()) return -1;
            const feuille f = noterFeuille(materielApres(p, somme, c));
            assert(f.valeur == evalStat(entrerCoup(p, c)));
            if (niveau == 0 && etat.demande.rapport.coupRacine)
                etat.demande.rapport.coupRacine(niveau + 1, f.valeur, c, meilleur.blancs, meilleur.noirs);
            if (meilleur.retenir(f.valeur, f.alea, c, 0)) return vus;
        }
    return vus;
}

// The same by the elements of generateur::profil: a move that takes
// nothing leaves the node's material, so a run of them is scored without
// its moves, and only the best, if it is one of them, is written at the
// end. Below the root only (the root's thinking lines name each move).
int feuillesComptees(position& p, int somme, choix& meilleur)
{
    generateur::profil pieces(&p);
    if (!pieces.rapide()) return feuillesEcrites(p, somme, 1, meilleur);
    const std::int16_t calme = scoreStatique(somme);
    int vus = 0;
    int caseMeilleure = -1, rangMeilleur = 0;  // the best, when it takes nothing: its piece's cell, its rank there
    while (pieces.suivante()) {
        int rang = 0;  // of the next move among its piece's
        for (const generateur::element* e = pieces.debut(); e != pieces.fin(); ++e) {
            if (e->nombre == 0) {
                ++vus;
                if (compterNoeud()) return -1;
                const feuille f = noterFeuille(materielApres(p, somme, e->c, pieces.piece(), e->prise));
                assert(f.valeur == evalStat(entrerCoup(p, e->c)));
                const bool coupe = meilleur.examiner(f.valeur, f.alea, [&] {
                    meilleur.c = e->c;
                    meilleur.indice = 0;
                    caseMeilleure = -1;
                });
                ++rang;
                if (coupe) return vus;
                continue;
            }
            for (int i = 0; i < e->nombre; ++i, ++rang) {
                ++vus;
                if (compterNoeud()) return -1;
                const bool coupe = meilleur.examiner(calme, tirerAleaFil(), [&] {
                    meilleur.indice = 0;
                    caseMeilleure = pieces.cellule();
                    rangMeilleur = rang;
                });
                if (coupe) {
                    meilleur.c = pieces.coupNumero(caseMeilleure, rangMeilleur);
                    return vus;
                }
            }
        }
    }
    if (caseMeilleure >= 0) meilleur.c = pieces.coupNumero(caseMeilleure, rangMeilleur);
    return vus;
}

// What feuillesGroupees returns when it leaves the node to feuillesComptees.
constexpr int SANS_GROUPE = -2;

// The generator's state k steps after state x.
inline std::uint32_t sauter(std::uint32_t x, int k) { return SAUTS[k].a * x + SAUTS[k].c; }

// A draw's key: its value, then its index i backwards, so that the greatest
// key among draws is the first greatest draw.
constexpr int cleAlea(std::uint32_t y, int i) { return valeurAlea(y) << 9 | (MAX_SAUT - i); }

// Returns the greatest key among the n draws that follow state x (1 <= n <=
// MAX_SAUT): four strands of the sequence side by side, each moving on four
// steps at once.
[[maybe_unused]] int plusGrandeCleScalaire(std::uint32_t x, int n)
{
    std::uint32_t x0 = sauter(x, 1), x1 = sauter(x, 2), x2 = sauter(x, 3), x3 = sauter(x, 4);
    const saut& quatre = SAUTS[4];
    int meilleure = 0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        meilleure = std::max({meilleure, cleAlea(x0, i), cleAlea(x1, i + 1), cleAlea(x2, i + 2), cleAlea(x3, i + 3)});
        x0 = quatre.a * x0 + quatre.c;
        x1 = quatre.a * x1 + quatre.c;
        x2 = quatre.a * x2 + quatre.c;
        x3 = quatre.a * x3 + quatre.c;
    }
    for (; i < n; ++i, x0 = x0 * ALEA_MUL + ALEA_INC) meilleure = std::max(meilleure, cleAlea(x0, i));
    return meilleure;
}

#if ORVANELLE_SSE2
// The greater of a and b lane by lane (SSE2 has no such instruction for
// 32-bit lanes).
inline __m128i plusGrandes(__m128i a, __m128i b)
{
    const __m128i plus = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(plus, a), _mm_andnot_si128(plus, b));
}

// The same, the four strands in the lanes of one vector; the lanes past the
// n-th draw of the last group count as key 0, below every draw's.
int plusGrandeCle(std::uint32_t x, int n)
{
    auto entier = [](std::uint32_t v) { return static_cast<int>(v); };
    __m128i etats = _mm_setr_epi32(entier(sauter(x, 1)), entier(sauter(x, 2)), entier(sauter(x, 3)), entier(sauter(x, 4)));
    const __m128i a = _mm_set1_epi32(entier(SAUTS[4].a)), c = _mm_set1_epi32(entier(SAUTS[4].c));
    const __m128i valeurs = _mm_set1_epi32(0x7fff), quatre = _mm_set1_epi32(4);
    const __m128i dernier = _mm_set1_epi32(MAX_SAUT - n);  // the draws among the n have MAX_SAUT - i above it
    __m128i rangs = _mm_setr_epi32(MAX_SAUT, MAX_SAUT - 1, MAX_SAUT - 2, MAX_SAUT - 3);  // MAX_SAUT - i
    __m128i meilleures = _mm_setzero_si128();
    for (int i = 0; i < n; i += 4) {
        const __m128i cles = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(etats, 16), valeurs), 9), rangs);
        meilleures = plusGrandes(meilleures, _mm_and_si128(cles, _mm_cmpgt_epi32(rangs, dernier)));
        // a * x + c in each lane: SSE2 multiplies lanes 0 and 2, so the odd
        // lanes are moved down for a second product and the low halves
        // gathered again
        const __m128i pairs = _mm_mul_epu32(etats, a), impairs = _mm_mul_epu32(_mm_srli_epi64(etats, 32), a);
        etats = _mm_add_epi32(_mm_unpacklo_epi32(_mm_shuffle_epi32(pairs, _MM_SHUFFLE(0, 0, 2, 0)),
                                                 _mm_shuffle_epi32(impairs, _MM_SHUFFLE(0, 0, 2, 0))),
                              c);
        rangs = _mm_sub_epi32(rangs, quatre);
    }
    meilleures = plusGrandes(meilleures, _mm_shuffle_epi32(meilleures, _MM_SHUFFLE(1, 0, 3, 2)));
    meilleures = plusGrandes(meilleures, _mm_shuffle_epi32(meilleures, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(meilleures);
}
#else
inline int plusGrandeCle(std::uint32_t x, int n) { return plusGrandeCleScalaire(x, n); }
#endif

// Returns the index, among the n draws that follow state x (1 <= n <=
// MAX_SAUT), of the first of the greatest, and its value in valeur.
int premierPlusGrand(std::uint32_t x, int n, int& valeur)
{
    assert(n >= 1 && n <= MAX_SAUT);
    const int meilleure = plusGrandeCle(x, n);
    assert(meilleure == plusGrandeCleScalaire(x, n));
    valeur = meilleure >> 9;
    return MAX_SAUT - (meilleure & 511);
}

// The reader of a node's moves on the grouped road (a generateur::lecture
// hands them over): counts them, and keeps the first that passes the bound,
// where the node cuts off, or else the best of those that take something or
// promote, with its draw. Scores are seen from the side to move: more is
// better.
struct lecteurGroupe {
    static constexpr bool PIONS_GROUPES = true;  // only counts matter between the other moves
    const position& p;
    int somme;            // the node's material
    int signe;            // 1 when White moves, -1 when Black does
    int borne;            // the node cuts off past it
    int calmeVu;          // the score of a move that takes nothing
    std::uint32_t depart; // the generator's state before the node's leaves
    int n = 0;            // moves read
    bool fini = false;    // read no more: the node cuts off, or has more moves than SAUTS reaches
    bool coupe = false;   // the node cuts off
    int vus = 0;          // where it does, the moves up to that one
    int nbAutres = 0;     // moves read that take something or promote
    int scoreAutre = -SCORE_MAT - 1;  // the best of them, or the one that cuts off
    std::int16_t tirageAutre = 0;
    coup coupAutre{};

    void calmes(int k) { n += k; }

    void autre(coup c, std::int16_t piece, std::int16_t prise)
    {
        if (fini) return;
        if (n >= MAX_SAUT) {
            fini = true;
            return;
        }
        ++nbAutres;
        const int vu = signe * scoreStatique(materielApres(p, somme, c, piece, prise));
        assert(vu == signe * evalStat(entrerCoup(p, c)));
        if (vu > borne) {
            fini = coupe = true;
            vus = n + 1;
            scoreAutre = vu;
            coupAutre = c;
        } else if (vu >= scoreAutre) {
            const std::int16_t t = valeurAlea(sauter(depart, n + 1));
            if (vu > scoreAutre || t > tirageAutre) {
                scoreAutre = vu;
                tirageAutre = t;
                coupAutre = c;
            }
        }
        ++n;
    }
};

// The reader of a node that cuts off at its first move: keeps that move.
struct lecteurPremier {
    bool trouve = false;
    bool prend = false;  // it takes something or promotes: c, piece and prise are set
    coup c{};
    std::int16_t piece = 0;
    std::int16_t prise = 0;

    void calmes(int k) { trouve = trouve || k > 0; }
    void autre(coup m, std::int16_t de, std::int16_t vers)
    {
        if (trouve) return;
        trouve = prend = true;
        c = m;
        piece = de;
        prise = vers;
    }
};

// The same as feuillesComptees, the leaves taken all at once: the node cuts
// off at the first move whose score passes the bound, and else keeps the
// first of the moves with the greatest score and, among them, the greatest
// draw; the k-th leaf's draw is the generator's k-th value from its state,
// reached in one step (SAUTS). A move that takes nothing scores less than
// one that takes something or promotes, so the moves that take nothing
// matter only where the node cuts off at one of them or has no other; they
// are only counted, and the node count and the generator move on once for
// the node. Returns SANS_GROUPE, having changed nothing, when a control of
// the search or a stop request may come among its leaves (the leaves are
// then counted one by one, as the control needs), for a position of the
// literal road, for a node with more moves than SAUTS reaches, and where a
// move that takes something scores no more than one that takes nothing (a
// king taken, a material past the static bound).
int feuillesGroupees(position& p, int somme, choix& meilleur)
{
    if (arretDemande.load(std::memory_order_relaxed) ||
        (ceFil.iterationFinie && coupImmediat.load(std::memory_order_relaxed)))
        return SANS_GROUPE;
    const int signe = meilleur.blanc ? 1 : -1;
    const std::int16_t calme = scoreStatique(somme);
    const int borne = meilleur.blanc ? meilleur.beta : -meilleur.alpha;
    std::int16_t score, alea;
    coup c;
    int vus;
    if (signe * calme > borne) {
        // every move passes the bound: the node cuts off at its first
        lecteurPremier l;
        generateur::lecture<lecteurPremier> pieces(&p, l);
        if (!pieces.rapide()) return SANS_GROUPE;
        while (!l.trouve && pieces.suivante()) {
        }
        if (!l.trouve) return 0;
        vus = 1;
        if (ceFil.noeuds + 1 >= ceFil.prochainControle) return SANS_GROUPE;
        if (l.prend) {
            score = scoreStatique(materielApres(p, somme, l.c, l.piece, l.prise));
            c = l.c;
        } else {
            score = calme;
            c = pieces.coupNumero(pieces.cellule(), 0);
        }
        alea = valeurAlea(sauter(ceFil.alea, 1));
    } else {
        lecteurGroupe l{p, somme, signe, borne, signe * calme, ceFil.alea};
        generateur::lecture<lecteurGroupe> pieces(&p, l);
        if (!pieces.rapide()) return SANS_GROUPE;
        // the pieces read: their cells, the index of their first move (that
        // of the pawns handed over before them) and those pawns' marks
        struct piece {
            int cellule;
            int debut;
            generateur::masque pions;
        };
        piece lues[64];
        int nbLues = 0;
        for (int debut = 0; pieces.suivante() && !l.fini; debut = l.n)
            lues[nbLues++] = piece{pieces.cellule(), debut, pieces.pionsPasses()};
        if (l.fini && !l.coupe) return SANS_GROUPE;
        vus = l.coupe ? l.vus : l.n;
        if (vus == 0) return 0;
        if (vus > MAX_SAUT || ceFil.noeuds + static_cast<std::uint64_t>(vus) >= ceFil.prochainControle)
            return SANS_GROUPE;
        if (l.coupe) {
            score = static_cast<std::int16_t>(signe * l.scoreAutre);
            alea = valeurAlea(sauter(l.depart, vus));
            c = l.coupAutre;
        } else if (l.nbAutres == 0) {
            int tirage = 0;
            const int indice = premierPlusGrand(l.depart, vus, tirage);
            int k = nbLues - 1;
            while (lues[k].debut > indice) --k;
            score = calme;
            alea = static_cast<std::int16_t>(tirage);
            const int rang = indice - lues[k].debut, nbPions = generateur::compterBits(lues[k].pions);
            c = rang < nbPions ? pieces.coupDesPions(lues[k].pions, rang)
                               : pieces.coupNumero(lues[k].cellule, rang - nbPions);
        } else if (l.nbAutres == l.n || l.scoreAutre > l.calmeVu) {
            score = static_cast<std::int16_t>(signe * l.scoreAutre);
            alea = l.tirageAutre;
            c = l.coupAutre;
        } else {
            return SANS_GROUPE;
        }
    }
    (meilleur.blanc ? meilleur.blancs : meilleur.noirs) = score;
    meilleur.alea = alea;
    meilleur.c = c;
    meilleur.indice = 0;
    ceFil.noeuds += static_cast<std::uint64_t>(vus);
    ceFil.alea = sauter(ceFil.alea, vus);
    return vus;
}

// A node whose children are leaves (see chercherNoeud): each move is scored
// as the generator hands it over, from this node's material and the move,
// without making it; the moves after a cut-off are never generated. The
// fifty-move draw needs no move; mate and stalemate are known once the
// generator has handed none. In builds with assertions, the counted road
// (feuillesGroupees, or feuillesComptees where it stands aside) is checked
// against the written road at every node.
inline void auDessusDesFeuilles(position& p, int somme, int niveau, std::int16_t alpha, std::int16_t beta,
                                ligneRecherche& sortie)
{
    if (cinquanteCoups(p)) return finirPartie('C', niveau, sortie);
    choix meilleur(p.trait != NOIR, alpha, beta, coup{});
    int vus;
    if (niveau > 0 && calmesComptes.load(std::memory_order_relaxed)) {
#ifndef NDEBUG
        // the written road first, the state it moves on (the generator, the
        // node count, the controls it meets) put back after it
        const std::uint32_t alea = ceFil.alea;
        const std::uint64_t noeuds = ceFil.noeuds, prochainControle = ceFil.prochainControle;
        choix ecrit = meilleur;
        const int vusEcrits = feuillesEcrites(p, somme, niveau, ecrit);
        const std::uint32_t aleaEcrit = ceFil.alea;
        const std::uint64_t noeudsEcrits = ceFil.noeuds;
        ceFil.alea = alea;
        ceFil.noeuds = noeuds;
        ceFil.prochainControle = prochainControle;
        ceFil.interrompue = false;
#endif
        vus = feuillesGroupees(p, somme, meilleur);
        if (vus == SANS_GROUPE) vus = feuillesComptees(p, somme, meilleur);
        assert(vus < 0 || vusEcrits < 0 ||
               (vus == vusEcrits && ceFil.alea == aleaEcrit && ceFil.noeuds == noeudsEcrits &&
                meilleur.blancs == ecrit.blancs && meilleur.noirs == ecrit.noirs && meilleur.alea == ecrit.alea &&
                meilleur.c == ecrit.c));
    } else {
        vus = feuillesEcrites(p, somme, niveau, meilleur);
    }
    if (vus < 0) return;
    if (vus == 0) {
        p.nbPossibles = 0;
        return finirPartie(resultat(p), niveau, sortie);
    }
    assert(meilleur.indice == 0);
    sortie.fin = niveau + 1;
    meilleur.rendre(niveau, sortie);
}

// auDessusDesFeuilles with everything it calls inlined, for any processor.
ORVANELLE_APLATIR void auDessusDesFeuillesBase(position& p, int somme, int niveau, std::int16_t alpha,
                                               std::int16_t beta, ligneRecherche& sortie)
{
    auDessusDesFeuilles(p, somme, niveau, alpha, beta, sortie);
}

#if ORVANELLE_POPCNT_A_LA_DEMANDE
// The same built for the bit-count instruction, which most of its mask
// counts become.
ORVANELLE_CIBLE_POPCNT ORVANELLE_APLATIR void auDessusDesFeuillesPopcnt(position& p, int somme, int niveau,
                                                                         std::int16_t alpha, std::int16_t beta,
                                                                         ligneRecherche& sortie)
{
    auDessusDesFeuilles(p, somme, niveau, alpha, beta, sortie);
}
#endif

// A node whose children are leaves, by the copy built for this processor.
inline void chercherAuDessusDesFeuilles(position& p, int somme, int niveau, std::int16_t alpha,
                                        std::int16_t beta, ligneRecherche& sortie)
{
#if ORVANELLE_POPCNT_A_LA_DEMANDE
    if (generateur::popcntPris.load(std::memory_order_relaxed))
        return auDessusDesFeuillesPopcnt(p, somme, niveau, alpha, beta, sortie);
#endif
    auDessusDesFeuillesBase(p, somme, niveau, alpha, beta, sortie);
}

}  // namespace

void reglerCalmesComptes(bool actif) { calmesComptes.store(actif, std::memory_order_relaxed); }

namespace {

// Plays c on p itself, runs f there and takes c back, every field of p put
// back as it was (a node above the leaves rewrites the view of the moves).
template <class F>
void essayerCoup(position& p, coup c, F&& f)
{
#ifndef NDEBUG
    const position copie = p;
#endif
    struct ecriture {
        std::int16_t* cellule;
        std::int16_t avant;
    };
    ecriture ecritures[4];
    int n = 0;
    const std::int16_t trait = p.trait, enPassant = p.enPassant, roque = p.roque;
    const float coups = p.coups;
    coup* const possibles = p.possibles;
    const std::int16_t nbPossibles = p.nbPossibles, valeur = p.valeur, alea = p.alea;
    jouerEnPlace(p, c, [&](int x, int y, std::int16_t avant) {
        assert(n < 4);
        ecritures[n++] = ecriture{&p.echiquier[x][y], avant};
    });
    f();
    while (n > 0) {
        --n;
        *ecritures[n].cellule = ecritures[n].avant;
    }
    p.trait = trait;
    p.enPassant = enPassant;
    p.coups = coups;
    p.roque = roque;
    p.possibles = possibles;
    p.nbPossibles = nbPossibles;
    p.valeur = valeur;
    p.alea = alea;
    assert(std::memcmp(copie.echiquier, p.echiquier, sizeof p.echiquier) == 0 && copie.trait == p.trait &&
           copie.enPassant == p.enPassant && copie.coups == p.coups && copie.roque == p.roque &&
           copie.possibles == p.possibles && copie.nbPossibles == p.nbPossibles && copie.valeur == p.valeur &&
           copie.alea == p.alea);
}

void chercherNoeudPartage(position& p, int somme, int profondeur, int niveau, std::int16_t alpha,
                          std::int16_t beta, const listeCoups& coups, ligneRecherche& sortie);

// True when a node splits (see the split node): on the search's own thread
// with workers, at the root from depth 3 and below it where four plies or
// more remain. The workers' nodes never split, and the search's own thread
// searches only first children while a split runs, so one split runs at a
// time and the nodes that split lie on the leftmost path.
inline bool partager(int profondeur, int niveau, int nb)
{
    return ceFil.partage && nb > 1 && profondeur - niveau >= (niveau == 0 ? 3 : 4);
}

// One node of the search, its line written into sortie (see alphabeta); somme
// is p's material, carried down from the root move by move. The node
// generates into its own position p, passed by value so that the parent's
// entrerCoup builds it in place; a child above the leaves reads its moves
// on the parent's board instead, the move made there and taken back
// (essayerCoup). Each node keeps two child lines and fills the one that is
// not the best so far, so a child's line is copied once, when the node
// returns it.
void chercherNoeud(position p, int somme, int profondeur, int niveau, std::int16_t alpha, std::int16_t beta,
                   ligneRecherche& sortie)
{
    assert(somme == materiel(p));
    sortie.fin = niveau;
    if (compterNoeud()) return;
    if (niveau == profondeur) {
        const feuille f = noterFeuille(somme);
        sortie.valeur = f.valeur;
        sortie.alea = f.alea;
        return;
    }

    if (niveau + 1 == profondeur) return chercherAuDessusDesFeuilles(p, somme, niveau, alpha, beta, sortie);

    listeCoups coups;
    chercherCoups(&p, 0, coups);
    const char fin = resultat(p);
    if (fin >= 'A' && fin <= 'Z') return finirPartie(fin, niveau, sortie);
    if (niveau == 0 && !etat.demande.racine.empty()) restreindreRacine(p, coups);
    if (partager(profondeur, niveau, coups.nb))
        return chercherNoeudPartage(p, somme, profondeur, niveau, alpha, beta, coups, sortie);

    choix meilleur(p.trait != NOIR, alpha, beta, coups.coups[0]);
    ligneRecherche enfants[2];  // meilleur.indice says which holds the best line so far
    const bool enfantsAuDessus = niveau + 2 == profondeur;
    for (const coup c : coups) {
        const int libre = meilleur.indice == 0 ? 1 : 0;
        ligneRecherche& v = enfants[libre];
        const int apres = materielApres(p, somme, c);
        const std::int16_t a = meilleur.blanc && alpha <= meilleur.blancs ? meilleur.blancs : alpha;
        const std::int16_t b = !meilleur.blanc && beta >= meilleur.noirs ? meilleur.noirs : beta;
        if (enfantsAuDessus)
            essayerCoup(p, c, [&] {
                v.fin = niveau + 1;  // as chercherNoeud would leave it
                if (!compterNoeud()) chercherAuDessusDesFeuilles(p, apres, niveau + 1, a, b, v);
            });
        else
            chercherNoeud(entrerCoup(p, c), apres, profondeur, niveau + 1, a, b, v);
        if (ceFil.interrompue) return;
        if (niveau == 0 && etat.demande.rapport.coupRacine)
            etat.demande.rapport.coupRacine(profondeur, v.valeur, c, meilleur.blancs, meilleur.noirs);
        if (meilleur.retenir(v.valeur, v.alea, c, libre)) break;
    }
    // Scores below the root stay strictly inside the window, so the first
    // move always becomes the best.
    assert(meilleur.indice >= 0);
    if (meilleur.indice < 0) return;
    const ligneRecherche& l = enfants[meilleur.indice];
    for (int i = niveau + 1; i < l.fin; ++i) sortie.coups[i] = l.coups[i];
    sortie.fin = l.fin;
    meilleur.rendre(niveau, sortie);
}

// ---- the split node (doc/recherche-parallele.md)
//
// A node's first move is searched on the search's own thread; the others
// are tasks that the workers take, earliest first, and search by
// chercherNoeud with a thread state of their own. A task is verified, in list
// order, once the window it was searched with is the one the verified scores
// before it give: its score and counts are then the one-thread search's,
// and so is the start state of the generator for the next task. A task
// searched from another start than the exact one is searched again from it
// once that is known, for its line and tie-break. The node then merges the
// tasks as the one-thread node does.

enum class etatTache : unsigned char { libre, prise, faite };

struct tachePartage {
    coup c{};
    int somme = 0;  // the material after c
    etatTache etat = etatTache::libre;
    bool verifiee = false;  // its score and counts are the one-thread search's
    bool reglee = false;    // so are its line and tie-break
    std::atomic<int> version{0};  // moves on when the task is withdrawn from its worker
    // as handed out
    std::int16_t alpha = 0, beta = 0;  // the window
    std::uint32_t depart = 0;          // the generator's start state
    bool departExact = false;          // the one the one-thread search has there
    std::uint64_t base = 0;            // the node count it starts from (exact starts; else 0)
    std::uint64_t limite = 0;          // the node limit it stops at (exact starts; 0: none)
    // its search
    ligneRecherche ligne{};
    std::uint64_t noeuds = 0;    // counted
    std::uint32_t tirages = 0;   // draws made
    std::uint32_t fin = 0;       // the generator's state at its end
    bool limiteAtteinte = false; // it stopped at the node limit
    // at its verification, for its thinking line: its score and the bests before it
    std::int16_t score = 0, blancsAvant = 0, noirsAvant = 0;
};

struct noeudPartage {
    std::mutex verrou;
    std::condition_variable signal;        // to the search's thread: a task verified or settled, or the end
    std::condition_variable signalTaches;  // to the workers: a task to take, or the end
    position p;
    int profondeur;
    int niveau;
    bool iterationFinie;
    std::uint64_t limiteNoeuds;          // the node limit where it applies, else 0
    std::vector<tachePartage> taches;     // the node's moves in list order
    choix scores;                        // the verified tasks' bests (scores only)
    int verifiees = 0;                   // tasks 0 .. verifiees - 1 are verified
    int bout;                            // tasks from it on are not searched (a cut-off)
    std::uint32_t departSuivant = 0;     // the exact start state of task verifiees
    std::uint64_t noeudsSuivant = 0;     // the exact node count before it
    bool fini = false;                   // nothing more to hand out: all settled, or given up
    bool abandon = false;                // given up at a stop request
    int arretLimite = -1;                // the task inside which the node limit stops the iteration

    noeudPartage(const position& racine, int prof, int niv, const listeCoups& coups, std::int16_t alpha,
                   std::int16_t beta)
        : p(racine), profondeur(prof), niveau(niv), iterationFinie(ceFil.iterationFinie), limiteNoeuds(0),
          taches(static_cast<std::size_t>(coups.nb)), scores(racine.trait != NOIR, alpha, beta, coups.coups[0]),
          bout(coups.nb)
    {
    }
};

// The worker's task, for its controls.
thread_local const std::atomic<int>* versionTacheFil = nullptr;
thread_local int versionFil = 0;
thread_local std::uint64_t limiteFil = 0;
thread_local bool limiteAtteinteFil = false;

bool controleDeTache()
{
    ceFil.prochainControle = controleSuivant(ceFil.noeuds, limiteFil);
    if (versionTacheFil->load(std::memory_order_relaxed) != versionFil) return true;
    if (limiteFil != 0 && ceFil.noeuds >= limiteFil) return limiteAtteinteFil = true;
    return false;
}

// Withdraws from their workers the tasks after i not yet verified, or all
// of them when tout.
void retirerApres(noeudPartage& r, int i, bool tout = false)
{
    for (int j = tout ? 0 : i + 1; j < static_cast<int>(r.taches.size()); ++j) {
        tachePartage& t = r.taches[static_cast<std::size_t>(j)];
        if ((t.verifiee && !tout) || t.etat == etatTache::libre) continue;
        t.version.fetch_add(1, std::memory_order_relaxed);
        t.etat = etatTache::libre;
    }
}

// Hands out the earliest task not taken: its window from the verified
// scores, its start the exact one when every task before it is verified (or
// it is, and is searched again); -1 when there is none. Under r.verrou.
int prendreTache(noeudPartage& r)
{
    for (int i = 1; i < r.bout; ++i) {
        tachePartage& t = r.taches[static_cast<std::size_t>(i)];
        if (t.etat != etatTache::libre) continue;
        t.etat = etatTache::prise;
        if (t.verifiee) return i;  // window and exact start kept from its verification
        const choix& s = r.scores;
        t.alpha = s.blanc && s.alpha <= s.blancs ? s.blancs : s.alpha;
        t.beta = !s.blanc && s.beta >= s.noirs ? s.noirs : s.beta;
        t.departExact = i == r.verifiees;
        t.depart = r.departSuivant;
        t.base = t.departExact ? r.noeudsSuivant : 0;
        t.limite = t.departExact ? r.limiteNoeuds : 0;
        return i;
    }
    return -1;
}

// Verifies the tasks that can be, in list order, and says when the split is
// over. Under r.verrou.
void avancer(noeudPartage& r)
{
    if (r.fini) return;  // settled, or given up: what is verified stays so
    while (r.verifiees < r.bout) {
        const int i = r.verifiees;
        tachePartage& t = r.taches[static_cast<std::size_t>(i)];
        if (t.etat != etatTache::faite) break;
        const choix& s = r.scores;
        const std::int16_t a = s.blanc && s.alpha <= s.blancs ? s.blancs : s.alpha;
        const std::int16_t b = !s.blanc && s.beta >= s.noirs ? s.noirs : s.beta;
        const bool surLimite = r.limiteNoeuds != 0 && r.noeudsSuivant + t.noeuds >= r.limiteNoeuds;
        if (t.alpha != a || t.beta != b || (surLimite && !t.departExact)) {
            // searched with another window, or the node limit falls inside it:
            // again, from its exact start now known
            t.version.fetch_add(1, std::memory_order_relaxed);
            t.etat = etatTache::libre;
            r.signalTaches.notify_one();
            break;
        }
        if (t.limiteAtteinte) {  // the one-thread search stops at this node
            r.arretLimite = i;
            r.departSuivant = t.fin;
            r.noeudsSuivant = t.base + t.noeuds;
            r.fini = true;
            retirerApres(r, i, true);
            break;
        }
        t.verifiee = true;
        t.score = t.ligne.valeur;
        t.blancsAvant = s.blancs;
        t.noirsAvant = s.noirs;
        if (t.departExact) {
            t.reglee = true;
        } else {
            t.depart = r.departSuivant;
            t.departExact = true;
            t.base = r.noeudsSuivant;
            t.limite = 0;
            t.etat = etatTache::libre;
            r.signalTaches.notify_one();
        }
        r.departSuivant = sauterLoin(r.departSuivant, t.tirages);
        r.noeudsSuivant += t.noeuds;
        const std::int16_t blancs = s.blancs, noirs = s.noirs;
        ++r.verifiees;
        if (r.scores.retenir(t.ligne.valeur, 0, t.c, i)) {
            r.bout = i + 1;
            retirerApres(r, i);
        } else if (r.scores.blancs != blancs || r.scores.noirs != noirs) {
            retirerApres(r, i);
            r.signalTaches.notify_all();
        }
    }
    if (r.verifiees == r.bout) {
        bool toutes = true;
        for (int i = 0; i < r.bout; ++i) toutes = toutes && r.taches[static_cast<std::size_t>(i)].reglee;
        r.fini = r.fini || toutes;
    }
    if (r.fini) r.signalTaches.notify_all();
    r.signal.notify_one();
}

// A worker's loop over the split node's tasks, until the split is over.
void travaillerPartage(void* arg)
{
    noeudPartage& r = *static_cast<noeudPartage*>(arg);
    std::unique_lock<std::mutex> verrou(r.verrou);
    for (;;) {
        if (r.fini) return;
        const int i = prendreTache(r);
        if (i < 0) {
            r.signalTaches.wait(verrou);
            continue;
        }
        tachePartage& t = r.taches[static_cast<std::size_t>(i)];
        const int version = t.version.load(std::memory_order_relaxed);
        const std::int16_t alpha = t.alpha, beta = t.beta;
        const std::uint32_t depart = t.depart;
        const std::uint64_t base = t.base;
        limiteFil = t.limite;
        verrou.unlock();

        ceFil = etatFil{base, controleSuivant(base, limiteFil), depart, false, r.iterationFinie, true, false};
        versionTacheFil = &t.version;
        versionFil = version;
        limiteAtteinteFil = false;
        ligneRecherche l{};
        chercherNoeud(entrerCoup(r.p, t.c), t.somme, r.profondeur, r.niveau + 1, alpha, beta, l);
        l.coups[r.niveau] = t.c;
        const bool arrete = ceFil.interrompue && !limiteAtteinteFil;

        verrou.lock();
        if (t.version.load(std::memory_order_relaxed) != version) continue;  // withdrawn meanwhile
        if (arrete) {  // a stop request: the split is given up
            r.fini = r.abandon = true;
            r.signalTaches.notify_all();
            r.signal.notify_one();
            return;
        }
        const std::uint64_t noeuds = ceFil.noeuds - base;
        const std::uint32_t tirages = distanceAlea(depart, ceFil.alea);
        if (t.verifiee) {  // the search again from the exact start
            assert(noeuds == t.noeuds && tirages == t.tirages);
            t.ligne = l;
            t.etat = etatTache::faite;
            t.reglee = true;
        } else {
            t.ligne = l;
            t.noeuds = noeuds;
            t.tirages = tirages;
            t.fin = ceFil.alea;
            t.limiteAtteinte = limiteAtteinteFil;
            t.etat = etatTache::faite;
        }
        avancer(r);
    }
}

// True when the search's thread must give up the split: a stop request, or
// the clock or the outside, as the one-thread search looks at them.
bool arretDuPartage()
{
    if (arretDemande.load(std::memory_order_relaxed)) return true;
    if (ceFil.iterationFinie && coupImmediat.load(std::memory_order_relaxed)) return true;
    return controlePeriodique();
}

// A node searched on the workers (see above); the same result, counts,
// thinking lines (at the root) and generator state as chercherNoeud's loop.
void chercherNoeudPartage(position& p, int somme, int profondeur, int niveau, std::int16_t alpha,
                          std::int16_t beta, const listeCoups& coups, ligneRecherche& sortie)
{
    const auto coupRacine = niveau == 0 ? etat.demande.rapport.coupRacine : nullptr;
    auto r = std::make_unique<noeudPartage>(p, profondeur, niveau, coups, alpha, beta);
    if (r->iterationFinie) r->limiteNoeuds = lireLimites().limites.noeuds;
    for (int i = 0; i < coups.nb; ++i) {
        tachePartage& t = r->taches[static_cast<std::size_t>(i)];
        t.c = coups.coups[i];
        t.somme = materielApres(p, somme, t.c);
    }

    // the first move here, as on one thread
    tachePartage& premier = r->taches[0];
    const std::uint64_t base = ceFil.noeuds;
    const std::uint32_t depart = ceFil.alea;
    chercherNoeud(entrerCoup(p, premier.c), premier.somme, profondeur, niveau + 1, alpha, beta, premier.ligne);
    if (ceFil.interrompue) return;
    premier.ligne.coups[niveau] = premier.c;
    premier.alpha = alpha;
    premier.beta = beta;
    premier.noeuds = ceFil.noeuds - base;
    premier.tirages = distanceAlea(depart, ceFil.alea);
    premier.depart = depart;
    premier.departExact = true;
    premier.base = base;
    premier.etat = etatTache::faite;
    premier.score = premier.ligne.valeur;
    r->departSuivant = depart;
    r->noeudsSuivant = base;
    {
        std::lock_guard<std::mutex> garde(r->verrou);
        avancer(*r);
    }
    int ecrites = 0;  // thinking lines written
    auto ecrire = [&](int jusque) {
        for (; ecrites < jusque; ++ecrites) {
            const tachePartage& t = r->taches[static_cast<std::size_t>(ecrites)];
            if (coupRacine) coupRacine(profondeur, t.score, t.c, t.blancsAvant, t.noirsAvant);
        }
    };

    if (!r->fini) {
        lancerPartout(travaillerPartage, r.get());
        std::unique_lock<std::mutex> verrou(r->verrou);
        for (;;) {
            r->signal.wait_for(verrou, std::chrono::milliseconds(1));
            const int verifiees = r->verifiees;
            const bool fini = r->fini;
            verrou.unlock();
            ecrire(verifiees);  // the verified tasks' lines stay as they are
            const bool arret = !fini && arretDuPartage();
            verrou.lock();
            if (fini) break;
            if (arret) {
                r->fini = r->abandon = true;
                retirerApres(*r, 0, true);
                r->signalTaches.notify_all();
                break;
            }
        }
        verrou.unlock();
        attendrePartout();
    }
    ecrire(r->verifiees);  // every worker is out: nothing changes any more

    if (r->abandon) {  // as one thread stops at the first node of the first task not verified
        ceFil.interrompue = true;
        ceFil.alea = r->departSuivant;
        ceFil.noeuds = r->noeudsSuivant + 1;
        return;
    }
    if (r->arretLimite >= 0) {
        ceFil.interrompue = true;
        ceFil.alea = r->departSuivant;
        ceFil.noeuds = r->noeudsSuivant;
        return;
    }
    choix meilleur(p.trait != NOIR, alpha, beta, coups.coups[0]);
    for (int i = 0; i < r->bout; ++i) {
        const tachePartage& t = r->taches[static_cast<std::size_t>(i)];
        assert(t.reglee);
        if (meilleur.retenir(t.ligne.valeur, t.ligne.alea, t.c, i)) break;
    }
    ceFil.alea = r->departSuivant;
    ceFil.noeuds = r->noeudsSuivant;
    const ligneRecherche& l = r->taches[static_cast<std::size_t>(meilleur.indice)].ligne;
    for (int i = niveau + 1; i < l.fin; ++i) sortie.coups[i] = l.coups[i];
    sortie.fin = l.fin;
    meilleur.rendre(niveau, sortie);
}

}  // namespace

// Moves are tried in list order; a move replaces the best only on a strictly
// better score, or on an equal score with a strictly greater tie-break; a node
// cuts off once its best passes the bound strictly and returns that best.
// Leaves and finished games draw one tie-break number each; a finished game
// returns an empty line. The line's end position is made once, here, by
// playing its moves from p.
variante alphabeta(const position& p, int profondeur, int niveau, std::int16_t alpha,
                   std::int16_t beta)
{
    assert(profondeur >= 1 && profondeur <= LONGUEUR_LIGNE);
    assert(niveau >= 0 && niveau <= profondeur);
    ligneRecherche l{};  // an interrupted search leaves its score unset
    ceFil = etatFil{etat.noeuds, etat.prochainControle, etatAlea, etat.interrompue, etat.iterationFinie, false,
                    nombreOuvriers() > 0};
    chercherNoeud(p, materiel(p), profondeur, niveau, alpha, beta, l);
    etat.noeuds = ceFil.noeuds;
    etat.prochainControle = ceFil.prochainControle;
    etat.interrompue = ceFil.interrompue;
    etatAlea = ceFil.alea;
    variante v;
    v.pos = p;
    v.longueur = static_cast<std::int16_t>(l.fin - niveau);
    for (int i = 0; i < v.longueur; ++i) {
        v.ligne[i] = l.coups[niveau + i];
        v.pos = entrerCoup(v.pos, v.ligne[i]);
    }
    v.pos.possibles = nullptr;
    v.pos.nbPossibles = 0;
    v.pos.valeur = l.valeur;
    v.pos.alea = l.alea;
    return v;
}

int borneProfondeur(int profondeur)
{
    if (profondeur < 1) return 1;
    if (profondeur > LONGUEUR_LIGNE) return LONGUEUR_LIGNE;
    return profondeur;
}

namespace {

// Clears enRecherche when the search's body ends, whichever way.
struct finDeRecherche {
    ~finDeRecherche() { enRecherche = 0; }
};

// True while the search must wait, once its iterations are done, for "move
// now", a stop or (pondering) ponderhit.
bool attendFin()
{
    std::lock_guard<std::mutex> verrou(verrouLimites);
    return enCoursLimites.limites.attendreFin;
}

// Waits until "move now" or a stop is asked for, or until ponderhit ends the
// wait: what a search that waits for its end does once its iterations are
// done.
void attendreSignal()
{
    std::unique_lock<std::mutex> verrou(verrouSignal);
    signalRecherche.wait(verrou, [] { return coupImmediat.load() || arretDemande.load() || !attendFin(); });
}

// True when a score (White's side) is a mate for the side to move trait in at
// most n moves (n 0: never).
bool matTrouve(int valeur, int trait, int n)
{
    const int distance = SCORE_MAT - valeur * trait;  // plies to the mate
    return n > 0 && distance <= LONGUEUR_LIGNE && (distance + 1) / 2 <= n;
}

// Returns how many times longer than iteration i took the next one likely
// takes, from the last two iterations' times (a guess while they are too
// short to tell).
float croissance(float duree, float dureePrecedente)
{
    constexpr float SUPPOSEE = 8.0f, MIN = 3.0f, MAX = 12.0f, MESURABLE = 0.002f;
    if (duree < MESURABLE || dureePrecedente < MESURABLE) return SUPPOSEE;
    const float f = duree / dureePrecedente;
    return f < MIN ? MIN : f > MAX ? MAX : f;
}

// Returns the first legal move of p, if it has one.
bool premierCoupLegal(position p, coup& c)
{
    listeCoups bloc;
    chercherCoups(&p, 0, bloc);
    if (p.nbPossibles == 0) return false;
    c = p.possibles[0];
    return true;
}

// Returns the result letter of the root when the search has nothing to
// search there, else '*': for the engine's move and an analysis, the end of
// the game as the engine announces it (mate, stalemate, fifty moves,
// repetition, dead position); for a move to propose, no legal move at all
// (the interface asks for a move as long as there is one).
char issueALaRacine(const position& racine, butRecherche but)
{
    const bool avecTrait = racine.trait == BLANC || racine.trait == NOIR;
    listeCoups bloc;
    position essai = racine;
    if (avecTrait) chercherCoups(&essai, 0, bloc);
    if (but == butRecherche::proposer) {
        if (essai.nbPossibles != 0) return '*';
        essai.coups = 0.0f;  // mate or stalemate, whatever the fifty-move counter says
        return resultat(essai);
    }
    return issueDePartie(essai, positionsJouees());
}

}  // namespace

// Between iterations only the budget is looked at, so the last iteration may
// run past it; but an iteration still running at the time limit, or when
// the interface asks for the move now, stops, and the move of the previous
// one is played. With prevoir, no iteration starts that would likely end past
// the time limit. A node count or a mate found may also end the search. A
// search that proposes its move plays nothing on the game; one that waits for
// its end waits for "move now", a stop or ponderhit once its iterations are
// done; an analysis never plays.
void rechercher(position* p)
{
    finDeRecherche fin;
    const instant debut = lireHorloge();
    const demandeRecherche d = etat.demande;
    const rapportRecherche& r = d.rapport;
    const bool jouer = d.but == butRecherche::jouer;
    {
        std::lock_guard<std::mutex> verrou(verrouLimites);
        if (!enCoursLimites.anticipee) enCoursLimites.debut = debut;
    }
    position racine;
    char issue;
    {
        std::lock_guard<std::mutex> garde(verrouPartie);
        racine = *p;
        if (racine.trait != BLANC && racine.trait != NOIR && d.but != butRecherche::proposer) {
            enRecherche = 0;  // no side to move: nothing to play
            return;
        }
        issue = issueALaRacine(racine, d.but);
        if (issue != '*' && !attendFin()) {  // say so, play nothing
            if (!arretDemande.load() && r.partieFinie) r.partieFinie(issue);
            enRecherche = 0;
            return;
        }
    }
    if (issue != '*') {
        attendreSignal();
        std::lock_guard<std::mutex> garde(verrouPartie);
        if (!arretDemande.load() && r.partieFinie) r.partieFinie(issue);
        return;
    }

    etat.debut = debut;  // the rest of etat was reset when the search was prepared
    int trouvee = 0;
    float finPrecedente = 0.0f, dureePrecedente = 0.0f;  // the last iteration's end and time
    for (int i = 1;; ++i) {
        int profondeurMax = lireLimites().limites.profondeur;
        if (profondeurMax == 0) {
            std::lock_guard<std::mutex> garde(verrouPartie);
            profondeurMax = borneProfondeur(prof_max);
        }
        if (i > profondeurMax) break;
        etat.iterationFinie = trouvee != 0;
        variante v = alphabeta(racine, i, 0, -SCORE_MAT, SCORE_MAT);
        if (etat.interrompue) break;
        mvprov = v;
        trouvee = 1;
        const instant maintenant = lireHorloge();
        const float fini = ecart(debut, maintenant);
        if (r.iteration) r.iteration(iterationFinie{i, v, racine.trait, etat.noeuds, fini});
        if (coupImmediat.load()) break;
        const limitesEnCours l = lireLimites();  // ponderhit may have come meanwhile
        const float duree = fini - finPrecedente;
        const float facteur = croissance(duree, dureePrecedente);
        finPrecedente = fini;
        dureePrecedente = duree;
        if (l.limites.noeuds != 0 && etat.noeuds >= l.limites.noeuds) break;
        if (matTrouve(v.pos.valeur, racine.trait, l.limites.mat)) break;
        if (l.limites.budget == SANS_LIMITE) continue;
        if (l.limites.chargerHorloge) {
            std::lock_guard<std::mutex> garde(verrouPartie);
            if (alarme(l.debut, l.limites.budget)) break;
        } else {
            const float ecoule = ecart(l.debut, maintenant);
            if (ecoule >= l.limites.budget) break;
            if (l.limites.prevoir && ecoule + duree * facteur > l.limites.limite) break;
        }
    }
    if (d.but == butRecherche::analyser) return;
    if (!jouer) {
        if (attendFin() && !etat.interrompue) attendreSignal();
        if (arretDemande.load()) return;
        // the first legal move when the search found none (the rules end the
        // game there, a fifty-move position say, but the interface asks for a move)
        coup c{};
        if (r.coupPropose == nullptr) return;
        if (trouvee && mvprov.longueur > 0)
            r.coupPropose(mvprov.ligne, mvprov.longueur);
        else
            r.coupPropose(&c, premierCoupLegal(racine, c) ? 1 : 0);
        return;
    }

    // over from here on, under the lock its move is sent under: a "go" that
    // waits for the lock finds no search that still owes a move
    std::lock_guard<std::mutex> garde(verrouPartie);
    enRecherche = 0;
    if (arretDemande.load() || !trouvee || mvprov.longueur == 0) return;
    const limitesEnCours l = lireLimites();
    if ((etat.interrompue || coupImmediat.load()) && l.limites.chargerHorloge) alarme(l.debut, l.limites.budget);
    const coup c = mvprov.ligne[0];
    *p = entrerCoup(*p, c);
    noterPosition(*p);
    position apres = *p;
    listeCoups coups;
    chercherCoups(&apres, 0, coups);
    const char apresCoup = issueDePartie(apres, positionsJouees());
    afficherPosition(*p, 0);
    if (r.coupJoue) r.coupJoue(c, apresCoup);
}

// ---------------------------------------------------------------- control

void preparerRecherche(const demandeRecherche& demande, bool (*arretExterieur)())
{
    preparerFils();
    etat = etatRecherche{};
    etat.demande = demande;
    etat.arretExterieur = arretExterieur;
    etat.prochainControle = controleSuivant(0, demande.limites.noeuds);
    {
        std::lock_guard<std::mutex> verrou(verrouLimites);
        enCoursLimites = limitesEnCours{demande.limites, lireHorloge(), demande.anticipee, demande.apresAnticipation};
    }
    arretDemande = 0;
    coupImmediat = 0;
    enRecherche = 1;
}

void finirAnticipation()
{
    {
        std::lock_guard<std::mutex> verrou(verrouLimites);
        if (!enCoursLimites.anticipee) return;
        enCoursLimites.limites = enCoursLimites.apres;
        enCoursLimites.debut = lireHorloge();
        enCoursLimites.anticipee = false;
    }
    std::lock_guard<std::mutex> verrou(verrouSignal);
    signalRecherche.notify_all();
}

void demanderArret(bool avecCoup)
{
    std::lock_guard<std::mutex> verrou(verrouSignal);
    (avecCoup ? coupImmediat : arretDemande) = 1;
    signalRecherche.notify_all();
}

void oublierArret()
{
    arretDemande = 0;
    coupImmediat = 0;
}

void demanderCoupImmediat()
{
    if (enRecherche.load() && etat.demande.but != butRecherche::analyser) demanderArret(true);
}

bool rechercheEnCours() { return enRecherche.load() != 0; }

std::uint64_t noeudsRecherche() { return etat.noeuds; }

void reinitialiserRecherche()
{
    etat = etatRecherche{};
    etat.prochainControle = controleSuivant(0, 0);
    {
        std::lock_guard<std::mutex> verrou(verrouLimites);
        enCoursLimites = limitesEnCours{};
    }
    oublierArret();
}

// ---------------------------------------------------------------- random

void semerAlea(std::uint32_t graine) { etatAlea = graine; }

// The classic linear congruential sequence (the one the C standard gives as
// its example).
std::int16_t tirerAlea()
{
    etatAlea = etatAlea * ALEA_MUL + ALEA_INC;
    return valeurAlea(etatAlea);
}
