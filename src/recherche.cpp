// recherche.cpp: move generation for a whole position, the material
// evaluation, the alpha-beta search with its tie-break random generator, and
// the search thread that plays the engine's move or analyses.
//
// One search runs at a time. The dispatcher starts it with demarrerRecherche
// and, before any command that changes the game, stops it with
// arreterRecherche: the search polls a flag at every node and gives up at
// once, playing nothing. The thread reads its inputs and plays its move under
// verrouPartie, so it never moves in a position that is no longer current.
#include "recherche.hpp"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif
#include <cassert>
#include <condition_variable>
#include <thread>

#include "liste.hpp"
#include "partie.hpp"
#include "regles.hpp"
#include "sortie.hpp"
#include "temps.hpp"

namespace {

// ---- control of the running search (main thread, and the flags it sets)

std::thread filRecherche;
std::atomic<int> arretDemande{0};  // give up now, playing nothing
std::atomic<int> coupImmediat{0};  // play the last finished iteration's move now
std::atomic<int> enRecherche{0};   // a search has been started and has not yet ended
std::mutex verrouSignal;           // with signalRecherche: wakes a search waiting for the flags above
std::condition_variable signalRecherche;
bool echecFilSignale = false;      // the failed thread start has been reported
thread_local int verrousDetenus = 0;  // game locks the calling thread holds through a guard

// ---- the state of one search, touched only by the thread that runs it

struct etatRecherche {
    butRecherche but = butRecherche::jouer;
    bool infinie = false;           // a UCI search that waits for "stop"
    std::uint64_t noeuds = 0;       // alphabeta calls
    bool interrompue = false;       // the current iteration was cut short
    bool iterationFinie = false;    // an iteration has finished: "move now" and the clock limit apply
    bool limiteHorloge = false;     // the engine's clock limits the search
    instant debutLimite{};          // when the search began
    float limite = 0.0f;            // seconds after which a running iteration stops
    bool surFilPrincipal = false;   // runs on the dispatcher's thread: stops for waiting input
    bool arreteParEntree = false;   // it did stop for waiting input
};
etatRecherche etat;

constexpr std::uint64_t PERIODE_HORLOGE = 4096;  // nodes between clock readings

// True when a line waits on standard input (which is unbuffered).
bool entreeEnAttente()
{
    pollfd f{STDIN_FILENO, POLLIN, 0};
    return ::poll(&f, 1, 0) > 0;
}

// True when the search must give up the iteration it is in.
inline bool doitArreter()
{
    if (etat.interrompue) return true;
    if (arretDemande.load(std::memory_order_relaxed)) return etat.interrompue = true;
    if (etat.iterationFinie) {
        if (coupImmediat.load(std::memory_order_relaxed)) return etat.interrompue = true;
        if (etat.limiteHorloge && etat.noeuds % PERIODE_HORLOGE == 0 &&
            ecart(etat.debutLimite, lireHorloge()) >= etat.limite)
            return etat.interrompue = true;
    }
    if (etat.surFilPrincipal && (etat.but == butRecherche::analyser || etat.infinie) &&
        etat.noeuds % PERIODE_HORLOGE == 0 && entreeEnAttente()) {
        etat.arreteParEntree = true;
        return etat.interrompue = true;
    }
    return false;
}

// ---- the tie-break generator

std::uint32_t etatAlea = 1;

// Material values: White pawn, knight, bishop, rook, queen, then Black's.
constexpr std::int16_t VALEURS[10] = {100, 300, 325, 500, 900, -100, -300, -325, -500, -900};

// The value of a square holding code v, at index v + 6 (kings and empty: 0).
constexpr std::array<std::int16_t, 13> VALEUR_CASE = {
    0, VALEURS[9], VALEURS[8], VALEURS[7], VALEURS[6], VALEURS[5], 0,
    VALEURS[0], VALEURS[1], VALEURS[2], VALEURS[3], VALEURS[4], 0};

// True when the root writes a thinking line for each move it searches: while
// thinking lines are wanted, in the search for an engine move.
inline bool reflexionParCoup()
{
    return etat.but == butRecherche::jouer && verb.load(std::memory_order_relaxed);
}

// Writes the thinking line of one root move.
void ecrireReflexion(int profondeur, std::int16_t score, coup c, std::int16_t meilleurBlanc,
                     std::int16_t meilleurNoir)
{
    char ligne[96];
    std::snprintf(ligne, sizeof ligne, "%d %4d 0 0 %s %6d %6d\n", profondeur, score,
                  texteCases(c).c_str(), meilleurBlanc, meilleurNoir);
    ecrireEcran(ligne);
}

}  // namespace

// ---------------------------------------------------------------- generation

// Generates the legal moves of p into bloc, in board order a1, a2 .. h8, and
// points p->possibles at them; prints them when affiche is not 0.
void chercherCoups(position* p, int affiche, blocCoups& bloc)
{
    p->possibles = bloc.coups;
    p->nbPossibles = 0;
    genererTout(p);
    if (affiche && p->nbPossibles > 0) ecrireEcran(texteListe(p->possibles, p->nbPossibles));
}

// Returns the number of leaves profondeur plies below p (perft), the last
// ply counted from the length of the legal move list; 1 at depth 0.
std::uint64_t compterFeuilles(const position& p, int profondeur)
{
    if (profondeur <= 0) return 1;
    blocCoups bloc;
    position copie = p;
    chercherCoups(&copie, 0, bloc);
    if (profondeur == 1) return static_cast<std::uint64_t>(copie.nbPossibles);
    std::uint64_t total = 0;
    for (int i = 0; i < copie.nbPossibles; ++i)
        total += compterFeuilles(entrerCoup(copie, copie.possibles[i]), profondeur - 1);
    return total;
}

// ---------------------------------------------------------------- evaluation

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
// Whether the processor has SSSE3's byte shuffle (nearly every x86-64 has).
const bool avecSsse3 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();

// The material balance with a byte shuffle as a table look-up, sixteen
// squares at a time: two files' ranks 1..8 packed to bytes, each code looked
// up as its value in units of 25 (every value is a multiple of 25); a code
// outside -6..6 counts nothing.
__attribute__((target("ssse3"))) std::int16_t evalParTable(const position& p)
{
    const __m128i table = _mm_setr_epi8(0, -36, -20, -13, -12, -4, 0, 4, 12, 13, 20, 36, 0, 0, 0, 0);
    const __m128i six = _mm_set1_epi8(6);
    const __m128i sept = _mm_set1_epi8(7);
    const __m128i moinsSept = _mm_set1_epi8(-7);
    const __m128i uns = _mm_set1_epi8(1);
    __m128i somme = _mm_setzero_si128();
    for (int x = 1; x <= 8; x += 2) {
        const __m128i cases = _mm_packs_epi16(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(&p.echiquier[x][1])),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(&p.echiquier[x + 1][1])));
        const __m128i valides = _mm_and_si128(_mm_cmpgt_epi8(cases, moinsSept), _mm_cmplt_epi8(cases, sept));
        const __m128i valeurs = _mm_and_si128(_mm_shuffle_epi8(table, _mm_add_epi8(cases, six)), valides);
        somme = _mm_add_epi16(somme, _mm_maddubs_epi16(uns, valeurs));
    }
    somme = _mm_madd_epi16(somme, _mm_set1_epi16(1));
    somme = _mm_add_epi32(somme, _mm_shuffle_epi32(somme, _MM_SHUFFLE(1, 0, 3, 2)));
    somme = _mm_add_epi32(somme, _mm_shuffle_epi32(somme, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<std::int16_t>(25 * _mm_cvtsi128_si32(somme));
}
#endif

// Returns the material balance from White's side; kings count nothing.
std::int16_t evalStat(const position& p)
{
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
    if (avecSsse3) return evalParTable(p);
#endif
    return evalStatBoucle(p);
}

// The material balance square by square, as a plain loop over files 1..8 and
// ranks 1..8: the reference for evalStat, used where the byte shuffle is not.
std::int16_t evalStatBoucle(const position& p)
{
    int somme = 0;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) {
            const unsigned i = static_cast<unsigned>(p.echiquier[x][y] + 6);
            somme += i < 13 ? VALEUR_CASE[i] : 0;
        }
    return static_cast<std::int16_t>(somme);
}

// ---------------------------------------------------------------- search

namespace {

// Copies a line: its end position, its length and the moves it holds.
inline void copierVariante(variante& vers, const variante& depuis)
{
    vers.pos = depuis.pos;
    vers.longueur = depuis.longueur;
    for (int i = 0; i < depuis.longueur; ++i) vers.ligne[i] = depuis.ligne[i];
}

// One node of the search, its line written into sortie (see alphabeta). Each
// node keeps two child lines and fills the one that is not the best so far,
// so a child's line is copied once, when the node returns it.
void chercherNoeud(const position& p, int profondeur, int niveau, std::int16_t alpha,
                   std::int16_t beta, variante& sortie)
{
    ++etat.noeuds;
    sortie.longueur = 0;
    if (doitArreter()) {
        sortie.pos = p;
        return;
    }
    if (niveau == profondeur) {
        sortie.pos = p;
        sortie.pos.valeur = evalStat(p);
        sortie.pos.alea = tirerAlea();
        return;
    }

    blocCoups bloc;
    position copie = p;
    chercherCoups(&copie, 0, bloc);
    const char fin = resultat(copie);
    if (fin >= 'A' && fin <= 'Z') {
        sortie.pos = p;
        sortie.pos.alea = tirerAlea();
        if (fin == 'B')
            sortie.pos.valeur = static_cast<std::int16_t>(SCORE_MAT - niveau);
        else if (fin == 'N')
            sortie.pos.valeur = static_cast<std::int16_t>(niveau - SCORE_MAT);
        else
            sortie.pos.valeur = 0;
        return;
    }

    std::int16_t meilleurBlanc = -SCORE_MAT;
    std::int16_t meilleurNoir = SCORE_MAT;
    std::int16_t meilleurAlea = -32768;
    coup meilleurCoup = copie.possibles[0];
    variante enfants[2];
    int meilleur = -1;  // which of enfants holds the best line so far
    const bool blanc = copie.trait != NOIR;

    // Takes a searched move into account; true when the node cuts off.
    auto retenir = [&](std::int16_t score, std::int16_t alea, coup c, int libre) {
        if (blanc ? score > meilleurBlanc : score < meilleurNoir) {
            (blanc ? meilleurBlanc : meilleurNoir) = score;
            meilleurAlea = alea;
            meilleurCoup = c;
            meilleur = libre;
            return blanc ? meilleurBlanc > beta : meilleurNoir < alpha;
        }
        if (score == (blanc ? meilleurBlanc : meilleurNoir) && alea > meilleurAlea) {
            meilleurAlea = alea;
            meilleurCoup = c;
            meilleur = libre;
        }
        return false;
    };

    if (niveau + 1 == profondeur) {
        // The children are leaves: score them here and copy a child's
        // position into a line only when it becomes the best.
        for (int i = 0; i < copie.nbPossibles; ++i) {
            const coup c = copie.possibles[i];
            ++etat.noeuds;
            if (doitArreter()) {
                sortie.pos = p;
                return;
            }
            const position enfant = entrerCoup(copie, c);
            const std::int16_t score = evalStat(enfant);
            const std::int16_t alea = tirerAlea();
            if (niveau == 0 && reflexionParCoup())
                ecrireReflexion(profondeur, score, c, meilleurBlanc, meilleurNoir);
            const int libre = meilleur == 0 ? 1 : 0;
            const bool coupure = retenir(score, alea, c, libre);
            if (meilleur == libre) {  // taken as the best
                variante& v = enfants[libre];
                v.pos = enfant;
                v.pos.valeur = score;
                v.pos.alea = alea;
                v.longueur = 0;
            }
            if (coupure) break;
        }
    } else {
        for (int i = 0; i < copie.nbPossibles; ++i) {
            const coup c = copie.possibles[i];
            const int libre = meilleur == 0 ? 1 : 0;
            variante& v = enfants[libre];
            if (blanc)
                chercherNoeud(entrerCoup(copie, c), profondeur, niveau + 1,
                              alpha > meilleurBlanc ? alpha : meilleurBlanc, beta, v);
            else
                chercherNoeud(entrerCoup(copie, c), profondeur, niveau + 1, alpha,
                              beta < meilleurNoir ? beta : meilleurNoir, v);
            if (etat.interrompue) {
                sortie.pos = p;
                return;
            }
            if (niveau == 0 && reflexionParCoup())
                ecrireReflexion(profondeur, v.pos.valeur, c, meilleurBlanc, meilleurNoir);
            if (retenir(v.pos.valeur, v.pos.alea, c, libre)) break;
        }
    }
    // Scores below the root stay strictly inside the window, so the first
    // move always becomes the best.
    assert(meilleur >= 0);
    if (meilleur < 0) {
        sortie.pos = p;
        return;
    }
    copierVariante(sortie, enfants[meilleur]);
    sortie.pos.valeur = blanc ? meilleurBlanc : meilleurNoir;
    sortie.pos.alea = meilleurAlea;
    ajouterCoup(&sortie, meilleurCoup);
}

}  // namespace

// Searches p to depth profondeur; niveau is the node's ply from the root.
// White maximises, Black minimises; moves are tried in list order, a move
// replaces the best only on a strictly better score, or on an equal score with
// a strictly greater tie-break; a node cuts off once its best passes the bound
// strictly and returns that best. Leaves and finished games draw one
// tie-break number each; a finished game returns an empty line.
variante alphabeta(const position& p, int profondeur, int niveau, std::int16_t alpha,
                   std::int16_t beta)
{
    assert(profondeur >= 1 && profondeur <= LONGUEUR_LIGNE);
    variante v;
    chercherNoeud(p, profondeur, niveau, alpha, beta, v);
    return v;
}

int borneProfondeur(int profondeur)
{
    if (profondeur < 1) return 1;
    if (profondeur > LONGUEUR_LIGNE) return LONGUEUR_LIGNE;
    return profondeur;
}

namespace {

// Clears enRecherche when the search thread's body ends, whichever way.
struct finDeRecherche {
    ~finDeRecherche() { enRecherche = 0; }
};

// Waits until the dispatcher asks for the move or for the end: what an
// infinite search does once its iterations are done.
void attendreSignal()
{
    std::unique_lock<std::mutex> verrou(verrouSignal);
    signalRecherche.wait(verrou, [] { return coupImmediat.load() || arretDemande.load(); });
}

// Writes the analysis line of a finished iteration: depth, score, centiseconds
// since the analysis began, alphabeta calls so far, then the line's moves.
void ecrireAnalyse(int profondeur, const variante& v, instant debut)
{
    const long centiemes = static_cast<long>(ecart(debut, lireHorloge()) * 100.0f);
    char tete[96];
    std::snprintf(tete, sizeof tete, "%d %d %ld %llu", profondeur, v.pos.valeur, centiemes,
                  static_cast<unsigned long long>(etat.noeuds));
    std::string ligne = tete;
    for (int i = 0; i < v.longueur; ++i) {
        ligne += ' ';
        ligne += texteCoup(v.ligne[i]);
    }
    ligne += '\n';
    ecrireEcran(ligne);
}

// Returns a score from White's side as UCI gives it from the side to move's:
// "cp S", or "mate N" with N in moves, negative when the side to move is mated.
std::string scoreUci(int valeur, int trait)
{
    const int pourLeTrait = valeur * trait;
    const int distance = SCORE_MAT - (pourLeTrait < 0 ? -pourLeTrait : pourLeTrait);
    if (distance > LONGUEUR_LIGNE) return "cp " + std::to_string(pourLeTrait);
    const int coups = (distance + 1) / 2;
    return "mate " + std::to_string(pourLeTrait > 0 ? coups : -coups);
}

// Sends the UCI line of a finished iteration: depth, score, alphabeta calls,
// milliseconds since the search began, calls per second, the line's moves.
void envoyerInfoUci(int profondeur, const variante& v, int trait, instant debut)
{
    const long long ms = static_cast<long long>(ecart(debut, lireHorloge()) * 1000.0f);
    const unsigned long long noeuds = etat.noeuds;
    const unsigned long long nps = ms > 0 ? noeuds * 1000ull / static_cast<unsigned long long>(ms) : noeuds;
    std::string ligne = "info depth " + std::to_string(profondeur) + " score " + scoreUci(v.pos.valeur, trait) +
                        " nodes " + std::to_string(noeuds) + " time " + std::to_string(ms) + " nps " +
                        std::to_string(nps) + " pv";
    for (int i = 0; i < v.longueur; ++i) {
        ligne += ' ';
        ligne += texteCoup(v.ligne[i]);
    }
    envoi(ligne);
}

// Returns the first legal move of p, if it has one.
bool premierCoupLegal(position p, coup& c)
{
    blocCoups bloc;
    chercherCoups(&p, 0, bloc);
    if (p.nbPossibles == 0) return false;
    c = p.possibles[0];
    return true;
}

// Sends the UCI answer to "go": the first move of the last finished
// iteration; the first legal move when the search gave none (the rules end
// the game there, a fifty-move position say, but the interface asks for a
// move); "0000" when there is no legal move.
void envoyerMeilleurCoupUci(const position& racine, int trouvee)
{
    coup c{};
    if (trouvee && mvprov.longueur > 0)
        c = mvprov.ligne[0];
    else if (!premierCoupLegal(racine, c))
        return envoi("bestmove 0000");
    envoi("bestmove " + texteCoup(c));
}

}  // namespace

// Between iterations only the budget is looked at, so the last iteration may
// run past it; but an iteration still running when the engine's own clock is
// about to run out, or when the interface asks for the move now, stops, and
// the move of the previous one is played. An analysis runs iterations 1 to 20
// and writes one line for each, while thinking lines are wanted. A UCI search
// plays nothing on the game: it sends its line after each iteration and its
// move as "bestmove"; an infinite one waits for "stop" before it does.
void rechercher(position* p)
{
    finDeRecherche fin;
    const instant debut = lireHorloge();
    const butRecherche but = etat.but;
    const bool analyse = but == butRecherche::analyser;
    const bool uci = but == butRecherche::uci;
    const bool attendre = analyse || (uci && etat.infinie);
    position racine;
    float budget;
    float reserve;
    bool terminee;
    {
        std::lock_guard<std::mutex> garde(verrouPartie);
        racine = *p;
        budget = allouer(cad, enCours.temps);
        reserve = enCours.temps;
        blocCoups bloc;
        position essai = racine;
        if (racine.trait == BLANC || racine.trait == NOIR) chercherCoups(&essai, 0, bloc);
        if (uci) {
            terminee = essai.nbPossibles == 0;
        } else {
            if (racine.trait != BLANC && racine.trait != NOIR) return;  // no side to move: nothing to play
            const std::string ligne = ligneFinDePartie(essai, positionsJouees());
            terminee = !ligne.empty();
            if (terminee && !analyse && !arretDemande.load()) envoi(ligne);  // say so, play nothing
        }
    }
    if (terminee) {
        if (!uci) return;
        if (etat.infinie) attendreSignal();
        if (!arretDemande.load()) envoi("bestmove 0000");
        return;
    }

    etat.noeuds = 0;
    etat.interrompue = false;
    etat.iterationFinie = false;
    etat.debutLimite = debut;
    etat.limite = reserve - (0.1f + 0.1f * reserve);
    etat.limiteHorloge = !attendre;

    int trouvee = 0;
    for (int i = 1;; ++i) {
        int profondeurMax = LONGUEUR_LIGNE;
        if (!analyse) {
            std::lock_guard<std::mutex> garde(verrouPartie);
            profondeurMax = borneProfondeur(prof_max);
        }
        if (i > profondeurMax) break;
        etat.iterationFinie = trouvee != 0 && !analyse;
        variante v = alphabeta(racine, i, 0, -SCORE_MAT, SCORE_MAT);
        if (etat.interrompue) break;
        mvprov = v;
        trouvee = 1;
        if (analyse) {
            if (verb.load()) ecrireAnalyse(i, v, debut);
            continue;
        }
        if (uci) envoyerInfoUci(i, v, racine.trait, debut);
        if (coupImmediat.load()) break;
        if (attendre) continue;
        std::lock_guard<std::mutex> garde(verrouPartie);
        if (alarme(debut, budget)) break;
    }
    if (analyse) return;
    if (uci) {
        if (attendre && !etat.interrompue && !etat.surFilPrincipal) attendreSignal();
        if (!arretDemande.load()) envoyerMeilleurCoupUci(racine, trouvee);
        return;
    }

    std::lock_guard<std::mutex> garde(verrouPartie);
    if (arretDemande.load() || !trouvee || mvprov.longueur == 0) return;
    if (etat.interrompue || coupImmediat.load()) alarme(debut, budget);
    const coup c = mvprov.ligne[0];
    *p = entrerCoup(*p, c);
    noterPosition(*p);
    chercherCoups(p, 0, blocCourant);
    const std::string ligne = ligneFinDePartie(*p, positionsJouees());
    afficherPosition(*p, 0);
    if (ligne.empty())
        envoi("move " + texteCoup(c));
    else
        envoiLignes({"move " + texteCoup(c), ligne});  // the result leaves with the move
}

// ---------------------------------------------------------------- control

gardeLecture::gardeLecture() : verrou_(verrouPartie) { ++verrousDetenus; }
gardeLecture::~gardeLecture() { --verrousDetenus; }
gardeJeu::gardeJeu() : verrou_(verrouPartie) { ++verrousDetenus; }
gardeJeu::~gardeJeu()
{
    if (verrou_.owns_lock()) --verrousDetenus;
}

gardeLecture lirePartie()
{
    assert(verrousDetenus == 0);  // the game lock is not recursive
    return gardeLecture();
}

namespace {

// Raises a flag the search polls and wakes it if it waits for one.
void signaler(std::atomic<int>& drapeau)
{
    std::lock_guard<std::mutex> verrou(verrouSignal);
    drapeau = 1;
    signalRecherche.notify_all();
}

}  // namespace

gardeJeu arreterRecherche(bool avecCoup)
{
    assert(verrousDetenus == 0);  // the thread may wait for the lock to end
    if (filRecherche.joinable()) {
        signaler(avecCoup ? coupImmediat : arretDemande);
        filRecherche.join();
    }
    arretDemande = 0;
    coupImmediat = 0;
    return gardeJeu();
}

void demarrerRecherche(gardeJeu&& garde, butRecherche but, bool infinie)
{
    etat = etatRecherche{};
    etat.but = but;
    etat.infinie = infinie;
    arretDemande = 0;
    coupImmediat = 0;
    enRecherche = 1;
    try {
        filRecherche = std::thread(rechercher, &enCours.courante);
        garde.verrou_.unlock();
        --verrousDetenus;
        return;
    } catch (const std::exception& e) {
        if (!echecFilSignale) {
            echecFilSignale = true;
            std::fprintf(stderr, "orvanelle: cannot start the search thread (%s); searching on the main thread\n",
                         e.what());
        }
    }
    garde.verrou_.unlock();
    --verrousDetenus;
    etat.surFilPrincipal = true;
    rechercher(&enCours.courante);
}

void jouerMaintenant()
{
    if (enRecherche.load() && etat.but != butRecherche::analyser) signaler(coupImmediat);
}

bool rechercheEnCours() { return enRecherche.load() != 0; }

bool analyseAReprendre()
{
    return !enRecherche.load() && etat.surFilPrincipal && etat.arreteParEntree;
}

std::uint64_t noeudsRecherche() { return etat.noeuds; }

void remettreNoeuds() { etat = etatRecherche{}; }

// ---------------------------------------------------------------- random

void semerAlea(std::uint32_t graine) { etatAlea = graine; }

// The classic linear congruential sequence (the one the C standard gives as
// its example).
std::int16_t tirerAlea()
{
    etatAlea = etatAlea * 1103515245u + 12345u;
    return static_cast<std::int16_t>((etatAlea / 65536u) % 32768u);
}
