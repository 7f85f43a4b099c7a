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

#include "generateur.hpp"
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
    bool seulCoup = false;               // the root has one move to search
    float finPrevue = SANS_LIMITE;       // seconds from the search's start at which the running iteration likely ends
    instant debut{};                     // when the search began
};
etatRecherche etat;

constexpr std::uint64_t PERIODE_CONTROLE = 4096;  // nodes between two looks at the clock

// Returns the limits in force and when they began.
limitesEnCours lireLimites()
{
    std::lock_guard<std::mutex> verrou(verrouLimites);
    return enCoursLimites;
}

// Sets the count of the next control: PERIODE_CONTROLE nodes on, or the node
// count limit when that comes first.
void planifierControle(std::uint64_t limiteNoeuds)
{
    etat.prochainControle = etat.noeuds + PERIODE_CONTROLE;
    if (limiteNoeuds != 0 && etat.prochainControle > limiteNoeuds && etat.noeuds < limiteNoeuds)
        etat.prochainControle = limiteNoeuds;
}

// True when the search must stop, looked at every PERIODE_CONTROLE nodes and
// at the node count limit: once an iteration has finished, its time limit has
// passed or the count has been reached; with prevoir, the soft limit has
// passed and the running iteration would likely end past the time limit, so
// that waiting for it would only throw that time away; the root has one move
// and the limits want it at once; or the outside says so.
bool controlePeriodique()
{
    const limitesEnCours l = lireLimites();
    planifierControle(l.limites.noeuds);
    if (etat.iterationFinie) {
        if (l.limites.noeuds != 0 && etat.noeuds >= l.limites.noeuds) return true;
        if (etat.seulCoup && l.limites.seulCoupImmediat) return true;
        if (l.limites.limite != SANS_LIMITE) {
            const float ecoule = ecart(l.debut, lireHorloge());
            if (ecoule >= l.limites.limite) return true;
            if (l.limites.prevoir && ecoule >= l.limites.budget && etat.finPrevue > l.limites.limite) return true;
        }
    }
    return etat.arretExterieur != nullptr && etat.arretExterieur();
}

// True when the search must give up the iteration it is in.
inline bool doitArreter()
{
    if (etat.interrompue) return true;
    if (arretDemande.load(std::memory_order_relaxed)) return etat.interrompue = true;
    if (etat.iterationFinie && coupImmediat.load(std::memory_order_relaxed)) return etat.interrompue = true;
    if (etat.noeuds >= etat.prochainControle && controlePeriodique()) return etat.interrompue = true;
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

// The value a state of the generator gives, 0..32767.
constexpr std::int16_t valeurAlea(std::uint32_t x) { return static_cast<std::int16_t>((x / 65536u) % 32768u); }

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
    ++etat.noeuds;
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
inline feuille noterFeuille(int somme) { return feuille{scoreStatique(somme), tirerAlea()}; }

// Writes the score of a finished game into sortie, from its result letter,
// and draws its tie-break: a mate at ply niveau scores SCORE_MAT less
// niveau for the side that mates, any draw 0.
void finirPartie(char fin, int niveau, ligneRecherche& sortie)
{
    sortie.alea = tirerAlea();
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
                const bool coupe = meilleur.examiner(calme, tirerAlea(), [&] {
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
        (etat.iterationFinie && coupImmediat.load(std::memory_order_relaxed)))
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
        if (etat.noeuds + 1 >= etat.prochainControle) return SANS_GROUPE;
        if (l.prend) {
            score = scoreStatique(materielApres(p, somme, l.c, l.piece, l.prise));
            c = l.c;
        } else {
            score = calme;
            c = pieces.coupNumero(pieces.cellule(), 0);
        }
        alea = valeurAlea(sauter(etatAlea, 1));
    } else {
        lecteurGroupe l{p, somme, signe, borne, signe * calme, etatAlea};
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
        if (vus > MAX_SAUT || etat.noeuds + static_cast<std::uint64_t>(vus) >= etat.prochainControle)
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
    etat.noeuds += static_cast<std::uint64_t>(vus);
    etatAlea = sauter(etatAlea, vus);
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
        const std::uint32_t alea = etatAlea;
        const std::uint64_t noeuds = etat.noeuds, prochainControle = etat.prochainControle;
        choix ecrit = meilleur;
        const int vusEcrits = feuillesEcrites(p, somme, niveau, ecrit);
        const std::uint32_t aleaEcrit = etatAlea;
        const std::uint64_t noeudsEcrits = etat.noeuds;
        etatAlea = alea;
        etat.noeuds = noeuds;
        etat.prochainControle = prochainControle;
        etat.interrompue = false;
#endif
        vus = feuillesGroupees(p, somme, meilleur);
        if (vus == SANS_GROUPE) vus = feuillesComptees(p, somme, meilleur);
        assert(vus < 0 || vusEcrits < 0 ||
               (vus == vusEcrits && etatAlea == aleaEcrit && etat.noeuds == noeudsEcrits &&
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
        if (etat.interrompue) return;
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
    chercherNoeud(p, materiel(p), profondeur, niveau, alpha, beta, l);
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

// Waits secondes, or until "move now" or a stop is asked for.
void attendreArretAuPlus(float secondes)
{
    std::unique_lock<std::mutex> verrou(verrouSignal);
    signalRecherche.wait_for(verrou, std::chrono::duration<float>(secondes),
                             [] { return coupImmediat.load() || arretDemande.load(); });
}

// True when a score (White's side) is a mate for the side to move trait in at
// most n moves (n 0: never).
bool matTrouve(int valeur, int trait, int n)
{
    const int distance = SCORE_MAT - valeur * trait;  // plies to the mate
    return n > 0 && distance <= LONGUEUR_LIGNE && (distance + 1) / 2 <= n;
}

// Returns how many times longer than the last iteration the next one likely
// takes, from the alphabeta calls of the last three (noeuds[0] the last's):
// the growth of two plies before, from a depth of the same parity, since the
// growth from an odd depth to an even one and from an even one to an odd
// differ much; the last growth while the counts before are too small to
// tell, and a guess while all are. The counts, unlike times, are the same
// whatever the load.
float croissance(const std::array<std::uint64_t, 3>& noeuds)
{
    constexpr float SUPPOSEE = 16.0f, MIN = 3.0f, MAX = 64.0f;
    constexpr std::uint64_t MESURABLE = 1000;
    float f = 0.0f;
    if (noeuds[2] >= MESURABLE) f = static_cast<float>(noeuds[1]) / static_cast<float>(noeuds[2]);
    else if (noeuds[1] >= MESURABLE) f = static_cast<float>(noeuds[0]) / static_cast<float>(noeuds[1]);
    if (f == 0.0f) return SUPPOSEE;
    return std::clamp(f, MIN, MAX);
}

// Returns the number of root moves the search looks at in p: its legal
// moves, those the search was restricted to when it was.
int coupsARechercher(position p)
{
    listeCoups bloc;
    chercherCoups(&p, 0, bloc);
    if (etat.demande.racine.empty()) return p.nbPossibles;
    int n = 0;
    for (int i = 0; i < p.nbPossibles; ++i) n += racineAutorisee(p.possibles[i]) ? 1 : 0;
    return n;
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
// the time limit, and one running past the budget that would (begun while
// pondering) stops. A node count, a mate found, or with seulCoupImmediat a
// root with one move to search, may also end the search. A
// search that proposes its move plays nothing on the game; one that waits for
// its end waits for "move now", a stop or ponderhit once its iterations are
// done; an analysis never plays. A search that charges the engine's clock
// does so once: after the iteration that spends its budget, or as it plays
// its move when it stopped inside an iteration or on "move now".
void rechercher(position* p)
{
    finDeRecherche fin;
    const instant debut = lireHorloge();
    const demandeRecherche d = etat.demande;
    const rapportRecherche& r = d.rapport;
    const bool jouer = d.but == butRecherche::jouer;
    {
        // the limits count from here, also those ponderhit brings
        std::lock_guard<std::mutex> verrou(verrouLimites);
        enCoursLimites.debut = debut;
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
        if (issue != '*' && !attendFin() && !(d.limites.attenteSiFinie > 0.0f)) {  // say so, play nothing
            if (!arretDemande.load() && r.partieFinie) r.partieFinie(issue);
            enRecherche = 0;
            return;
        }
    }
    if (issue != '*') {
        if (attendFin())
            attendreSignal();
        else
            attendreArretAuPlus(d.limites.attenteSiFinie);
        std::lock_guard<std::mutex> garde(verrouPartie);
        if (!arretDemande.load() && r.partieFinie) r.partieFinie(issue);
        enRecherche = 0;
        return;
    }

    etat.debut = debut;  // the rest of etat was reset when the search was prepared
    etat.seulCoup = coupsARechercher(racine) == 1;
    int trouvee = 0;                 // the depth of the last finished iteration, 0: none yet
    bool chargee = false;            // the engine's clock has been charged with this search's time
    std::uint64_t noeudsRapportes = 0;  // the count its report gave
    float finPrecedente = 0.0f;                // the last iteration's end
    std::array<std::uint64_t, 3> parIteration{};  // the last three iterations' calls, the last first
    for (int i = 1;; ++i) {
        int profondeurMax = lireLimites().limites.profondeur;
        if (profondeurMax == 0) {
            std::lock_guard<std::mutex> garde(verrouPartie);
            profondeurMax = borneProfondeur(prof_max);
        }
        if (i > profondeurMax) break;
        etat.iterationFinie = trouvee != 0;
        const std::uint64_t noeudsAvant = etat.noeuds;
        variante v = alphabeta(racine, i, 0, -SCORE_MAT, SCORE_MAT);
        if (etat.interrompue) break;
        mvprov = v;
        trouvee = i;
        noeudsRapportes = etat.noeuds;
        const instant maintenant = lireHorloge();
        const float fini = ecart(debut, maintenant);
        if (r.iteration) r.iteration(iterationFinie{i, v, racine.trait, etat.noeuds, fini});
        if (coupImmediat.load()) break;
        const limitesEnCours l = lireLimites();  // ponderhit may have come meanwhile
        const float duree = fini - finPrecedente;
        parIteration = {etat.noeuds - noeudsAvant, parIteration[0], parIteration[1]};
        const float facteur = croissance(parIteration);
        finPrecedente = fini;
        etat.finPrevue = fini + duree * facteur;  // of the next iteration
        if (l.limites.noeuds != 0 && etat.noeuds >= l.limites.noeuds) break;
        if (matTrouve(v.pos.valeur, racine.trait, l.limites.mat)) break;
        if (etat.seulCoup && l.limites.seulCoupImmediat) break;
        if (l.limites.budget == SANS_LIMITE) continue;
        if (l.limites.chargerHorloge) {
            std::lock_guard<std::mutex> garde(verrouPartie);
            if (alarme(l.debut, l.limites.budget)) {
                chargee = true;
                break;
            }
        } else {
            const float ecoule = ecart(l.debut, maintenant);
            if (ecoule >= l.limites.budget) break;
            if (l.limites.prevoir && etat.finPrevue > l.limites.limite) break;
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
        if (trouvee && mvprov.longueur > 0) {
            if (r.bilan && etat.noeuds != noeudsRapportes)
                r.bilan(iterationFinie{trouvee, mvprov, racine.trait, etat.noeuds, ecart(debut, lireHorloge())});
            r.coupPropose(mvprov.ligne, mvprov.longueur);
        } else
            r.coupPropose(&c, premierCoupLegal(racine, c) ? 1 : 0);
        return;
    }

    // over from here on, under the lock its move is sent under: a "go" that
    // waits for the lock finds no search that still owes a move
    std::lock_guard<std::mutex> garde(verrouPartie);
    enRecherche = 0;
    if (arretDemande.load() || !trouvee || mvprov.longueur == 0) return;
    // a search stopped inside an iteration or on "move now" charges the clock
    // once its budget is spent, and always when it ran to its time limit
    const limitesEnCours l = lireLimites();
    if (l.limites.chargerHorloge && !chargee && (etat.interrompue || coupImmediat.load()))
        alarme(l.debut, etat.interrompue ? std::min(l.limites.budget, l.limites.limite) : l.limites.budget);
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
    etat = etatRecherche{};
    etat.demande = demande;
    etat.arretExterieur = arretExterieur;
    planifierControle(demande.limites.noeuds);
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
        enCoursLimites.limites = enCoursLimites.apres;  // counted from the search's start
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
    planifierControle(0);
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
