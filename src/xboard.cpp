// xboard.cpp: the xboard front end: the table of the protocol's commands,
// edit mode and analysis mode, the opponent's moves, and the reports of the
// searches it starts (thinking lines, analysis lines, the engine's move and
// the result line).
//
// Each command word has a kind (protocole.hpp): a game command stops a
// running search first (it then plays nothing) and runs under the game lock;
// a command beside the search runs under the game lock while the search
// goes on; "go" and "exit", which manage the search themselves, take the
// guards they need, as move input and edit mode do; the others need
// neither.
#include "xboard.hpp"

#include <climits>
#include <cstring>

#include "liste.hpp"
#include "parallele.hpp"
#include "partie.hpp"
#include "protocole.hpp"
#include "recherche.hpp"
#include "regles.hpp"
#include "sortie.hpp"
#include "temps.hpp"

namespace {

// The front end's own state, beside the game.
struct etatXboard {
    bool enEdition = false;      // edit mode: the words set up a position
    int couleurEdition = BLANC;  // colour of the pieces that edit words place
    position edition{};          // the position being set up
    bool enAnalyse = false;      // analysis mode: the engine analyses and never moves
};
etatXboard xb;

// The feature lines that answer "protover" after the one that names the
// engine (nothing here is built before main, where memory could run out
// before the engine can say so).
constexpr const char* FONCTIONS[] = {
    "feature ping=1",
    "feature sigint=0",
    "feature sigterm=0",
    "feature variants=\"normal\"",
    "feature setboard=1",
    "feature done=1",
};

// ---- what the searches report

// Writes the thinking line of one root move, while thinking lines are wanted.
void ecrireReflexion(int profondeur, std::int16_t score, coup c, std::int16_t meilleurBlanc, std::int16_t meilleurNoir)
{
    if (!verb.load(std::memory_order_relaxed)) return;
    char ligne[96];
    std::snprintf(ligne, sizeof ligne, "%d %4d 0 0 %s %6d %6d\n", profondeur, score, texteCases(c).c_str(),
                  meilleurBlanc, meilleurNoir);
    ecrireEcran(ligne);
}

// Sends the engine's move, and in the same write the result line when the
// move ends the game.
void envoyerCoup(coup c, char issue)
{
    const std::string ligne = ligneResultat(issue);
    if (ligne.empty())
        envoi("move " + texteCoup(c));
    else
        envoiLignes({"move " + texteCoup(c), ligne});
}

// Says that the game is over in the position the engine was to move in.
void annoncerFin(char issue) { envoi(ligneResultat(issue)); }

// Returns the score of an analysis line: the search's own score from White's
// side, but a mate as xboard's convention gives it, 100000 + N when White
// mates in N moves and -100000 - N when Black does, which xboard shows as #N
// and #-N. (The thinking lines of the engine's own move keep the search's
// score.)
int scoreAnalyse(int valeur)
{
    if (!estScoreDeMat(valeur)) return valeur;
    return (valeur > 0 ? 100000 : -100000) + coupsAvantMat(valeur);
}

// Writes the analysis line of a finished iteration, while thinking lines are
// wanted: depth, score (scoreAnalyse), centiseconds since the analysis began,
// alphabeta calls so far, then the line's moves.
void ecrireAnalyse(const iterationFinie& i)
{
    if (!verb.load()) return;
    const long centiemes = static_cast<long>(i.secondes * 100.0f);
    char tete[96];
    std::snprintf(tete, sizeof tete, "%d %d %ld %llu", i.profondeur, scoreAnalyse(i.ligne.pos.valeur), centiemes,
                  static_cast<unsigned long long>(i.noeuds));
    ecrireEcran(tete + texteLigne(i.ligne.ligne, i.ligne.longueur) + "\n");
}

// The search of the engine's move, under the time control in force: the
// budget, and as the time limit of a running iteration the end of the clock
// (or of the "st" seconds) less a margin, at most the clock's share of the
// moves to the control (the engine's moves counted from the game's set-up);
// the depth "sd" sets (an "sd" while it runs changes it,
// reglerProfondeurDuCoup). The time it spends is charged to the engine's
// clock, so that without a "time" command the budgets shrink as the clock
// runs down.
demandeRecherche demandeDuCoup()
{
    const int restants = coupsAvantControle(enCours.cad.nbCoups, coupsDepuisLeDepart() / 2);
    return demandeRecherche{
        .but = butRecherche::jouer,
        .limites = {.profondeur = borneProfondeur(enCours.profMax),
                    .budget = allouer(enCours.cad, enCours.temps),
                    .limite = limiteDIteration(enCours.temps, enCours.tempsParCoup, restants),
                    .chargerHorloge = true},
        .rapport = {.coupRacine = ecrireReflexion, .coupJoue = envoyerCoup, .partieFinie = annoncerFin},
    };
}

// The analysis: iterations 1 to 20, no time limit.
demandeRecherche demandeAnalyse()
{
    return demandeRecherche{
        .but = butRecherche::analyser,
        .limites = {.profondeur = LONGUEUR_LIGNE},
        .rapport = {.iteration = ecrireAnalyse},
    };
}

// ---- helpers of the commands

// Reads the integer argument that comes next on the line.
int argumentEntier(std::string& reste) { return lireEntier(extrait(reste)); }

// Returns a*b bounded to the range of an int.
int produitBorne(int a, int b)
{
    long long p = static_cast<long long>(a) * b;
    if (p > INT_MAX) return INT_MAX;
    if (p < INT_MIN) return INT_MIN;
    return static_cast<int>(p);
}

// Starts, once a game command is done, the search it calls for: the analysis
// in analysis mode, else the engine's move when lancer is set.
void enchainer(gardeJeu&& garde, bool lancer)
{
    if (xb.enEdition) return;
    if (xb.enAnalyse)
        demarrerRecherche(std::move(garde), demandeAnalyse());
    else if (lancer)
        demarrerRecherche(std::move(garde), demandeDuCoup());
}

// ---- the commands, in the order of the table below

void cmdXboard(contexte& c) { *c.continuer = 1; }

void cmdProtover(contexte&)
{
    envoi(std::string("feature myname=\"") + NOM_VERSION + "\"");
    for (const char* ligne : FONCTIONS) envoi(ligne);
}

void cmdPing(contexte& c) { envoi("pong " + texteEntier(extrait(c.reste))); }

void cmdNew(contexte&)
{
    enCours = reglerPartie(initCadence(), FEN_DEPART, NOIR);
}

void cmdQuit(contexte& c) { quitter(c.continuer); }

void cmdForce(contexte&) { enCours.couleur = 0; }

// "go" leaves analysis mode; while a search for the engine's move runs it only
// gives the engine the side to move, which that search already plays. The
// search sends its move and counts as over under the game lock, so under that
// lock a search either still owes its move or a new one must start.
void cmdGo(contexte&)
{
    if (!xb.enAnalyse) {
        gardePartie garde = verrouillerPartie();
        if (rechercheEnCours()) {
            enCours.couleur = enCours.courante.trait;
            return;
        }
    }
    xb.enAnalyse = false;
    gardeJeu garde = arreterRecherche();
    enCours.couleur = enCours.courante.trait;
    demarrerRecherche(std::move(garde), demandeDuCoup());
}

void cmdBlack(contexte&)
{
    changerTrait(enCours.courante, NOIR);
    enCours.couleur = BLANC;
}

void cmdWhite(contexte&)
{
    changerTrait(enCours.courante, BLANC);
    enCours.couleur = NOIR;
}

void cmdLevel(contexte& c)
{
    int parPeriode = argumentEntier(c.reste);
    int base = argumentEntier(c.reste);
    int increment = argumentEntier(c.reste);
    enCours.cad = reglerCadence(&enCours.cad, 3, parPeriode);
    enCours.cad = reglerCadence(&enCours.cad, 1, produitBorne(base, 60));
    enCours.cad = reglerCadence(&enCours.cad, 2, increment);
    enCours.tempsParCoup = 0.0f;
}

// Besides the time control, the seconds are a limit on each move: xboard
// flags an engine the moment a move under "st" takes longer.
void cmdSt(contexte& c)
{
    int secondes = argumentEntier(c.reste);
    enCours.cad = reglerCadence(&enCours.cad, 3, 1);
    enCours.cad = reglerCadence(&enCours.cad, 1, secondes);
    enCours.tempsParCoup = static_cast<float>(secondes > 0 ? secondes : 0);
}

// A search for the engine's move that runs takes the new depth from its next
// iteration on.
void cmdSd(contexte& c)
{
    enCours.profMax = borneProfondeur(argumentEntier(c.reste));
    reglerProfondeurDuCoup(enCours.profMax);
}

// "cores N": the threads the searches use from the next one on (1..64).
void cmdCores(contexte& c) { reglerFils(argumentEntier(c.reste)); }

void cmdTime(contexte& c) { synchroniser(lireDecimal(extrait(c.reste)) / 100.0f); }

// The game is over: the search stops (the command's kind); the result the
// interface announces is not kept, as nothing would read it.
void cmdResult(contexte&) {}

void cmdPost(contexte&) { verb = 1; }

void cmdNopost(contexte&) { verb = 0; }

void cmdName(contexte& c)
{
    const std::string nom = extrait(c.reste);
    reglerAdv(nom.c_str(), 1);
}

void cmdComputer(contexte&) { reglerAdv(nullptr, 2); }

void cmdSetboard(contexte& c)
{
    enCours.courante = convFEN(c.reste.c_str());
    initHistorique(enCours.courante);
    enCours.poseeParEdition = false;
}

// "accepted", "easy", "hint", "otim", "rejected": no pondering, no hints, the
// opponent's clock is not kept. "." and "bk" (a status line, the book) have
// no answer either.
void cmdIgnore(contexte&) {}

void cmdBoard(contexte&) { afficherPosition(enCours.courante, 1); }

// The list lives only as long as the listing.
void cmdMoves(contexte&)
{
    position p = enCours.courante;
    listeCoups coups;
    chercherCoups(&p, 1, coups);
}

// The position is taken over as it stands; edit words then change a copy,
// which "." puts on the board.
void cmdEdit(contexte&)
{
    xb.enEdition = true;
    xb.couleurEdition = BLANC;
    xb.edition = enCours.courante;
}

void cmdUndo(contexte&)
{
    position p = enCours.courante;
    if (reprendrePosition(p)) enCours.courante = p;
}

void cmdRemove(contexte& c)
{
    cmdUndo(c);
    cmdUndo(c);
}

void cmdMaintenant(contexte&) { jouerMaintenant(); }

void cmdAnalyze(contexte&)
{
    xb.enAnalyse = true;
    enCours.couleur = 0;
}

void cmdExit(contexte&)
{
    if (!xb.enAnalyse) return;
    gardeJeu garde = arreterRecherche();
    xb.enAnalyse = false;
    enCours.couleur = 0;
}

// The command words in the order they are tried.
constexpr commande COMMANDES[] = {
    {"xboard", genreCommande::libre, cmdXboard},
    {"protover", genreCommande::libre, cmdProtover},
    {"ping", genreCommande::libre, cmdPing},
    {"new", genreCommande::jeu, cmdNew},
    {"quit", genreCommande::jeu, cmdQuit},
    {"force", genreCommande::jeu, cmdForce},
    {"go", genreCommande::pilote, cmdGo},
    {"black", genreCommande::jeu, cmdBlack},
    {"white", genreCommande::jeu, cmdWhite},
    {"level", genreCommande::aCote, cmdLevel},
    {"st", genreCommande::aCote, cmdSt},
    {"sd", genreCommande::aCote, cmdSd},
    {"cores", genreCommande::libre, cmdCores},
    {"time", genreCommande::aCote, cmdTime},
    {"result", genreCommande::jeu, cmdResult},
    {"post", genreCommande::libre, cmdPost},
    {"nopost", genreCommande::libre, cmdNopost},
    {"name", genreCommande::aCote, cmdName},
    {"computer", genreCommande::aCote, cmdComputer},
    {"setboard", genreCommande::jeu, cmdSetboard},
    {"accepted", genreCommande::libre, cmdIgnore},
    {"easy", genreCommande::libre, cmdIgnore},
    {"hint", genreCommande::libre, cmdIgnore},
    {"otim", genreCommande::libre, cmdIgnore},
    {"rejected", genreCommande::libre, cmdIgnore},
    {"board", genreCommande::aCote, cmdBoard},
    {"moves", genreCommande::aCote, cmdMoves},
    // what xboard sends beyond the words above
    {"edit", genreCommande::jeu, cmdEdit},
    {"undo", genreCommande::jeu, cmdUndo},
    {"remove", genreCommande::jeu, cmdRemove},
    {"?", genreCommande::libre, cmdMaintenant},
    {"analyze", genreCommande::jeu, cmdAnalyze},
    {"exit", genreCommande::pilote, cmdExit},
    {".", genreCommande::libre, cmdIgnore},
    {"bk", genreCommande::libre, cmdIgnore},
};

// ---- the words no row names, edit mode, and the searches that follow

// Returns the position an opponent's move c is played in: the game's, with
// the en-passant file c needs when the game was set up in edit mode and no
// move has been played since (only there is the file unknown).
position positionDuCoup(coup c)
{
    if (enCours.poseeParEdition && coupsDepuisLeDepart() == 0) return avecPriseEnPassant(enCours.courante, c);
    return enCours.courante;
}

// Offers a word to move input; logs it as unknown when it reads as no move.
// The word is read against the board even then, as it may print its code
// line. A move that is not legal where it is played is answered "Illegal
// move" and not made, and a running search goes on undisturbed; a legal one
// stops the search, and is made unless that search has moved meanwhile.
void entrerCoupAdversaire(const std::string& mot, contexte&)
{
    position avant;
    coup c;
    {
        gardePartie garde = verrouillerPartie();
        c = obtenirCoup(mot.c_str());
        avant = positionDuCoup(c);
    }
    if (!ressembleAUnCoup(mot)) {
        journal("** Commande inconnue: ", mot.c_str(), "\n", 1);
        return;
    }
    const std::string refus = "Illegal move: " + mot;
    if (!estLegal(avant, c)) {
        envoi(refus);
        return;
    }
    gardeJeu garde = arreterRecherche();
    if (!memePosition(avant, positionDuCoup(c))) {
        envoi(refus);  // played in a position that is no longer the game's
        return;
    }
    enCours.courante = entrerCoup(avant, c);
    noterPosition(enCours.courante);
    enchainer(std::move(garde), enCours.couleur != 0);
}

// In edit mode, takes every word: "#" clears the board, "c" switches the
// colour, a piece word places or removes a piece, "." puts the position on
// the board and leaves; "quit" still ends the engine.
bool editer(const std::string& mot, contexte& c)
{
    if (!xb.enEdition) return false;
    if (mot == "quit") {
        gardeJeu garde = arreterRecherche();
        quitter(c.continuer);
    } else if (mot == "#") {
        xb.edition = viderEchiquier(xb.edition);
    } else if (mot == "c") {
        xb.couleurEdition = -xb.couleurEdition;
    } else if (mot == ".") {
        gardeJeu garde = arreterRecherche();
        xb.enEdition = false;
        enCours.courante = finirEdition(xb.edition);
        initHistorique(enCours.courante);
        enCours.poseeParEdition = true;
        enchainer(std::move(garde), false);
    } else if (!editerCase(xb.edition, mot, xb.couleurEdition)) {
        journal("** Commande inconnue: ", mot.c_str(), "\n", 1);
    }
    return true;
}

// After a game command: the analysis, in analysis mode.
void apresJeu(gardeJeu&& garde) { enchainer(std::move(garde), false); }

// After a line: an analysis that stopped for it (on the loop's thread) starts
// again.
void apresLigne()
{
    if (!rechercheAReprendre() || !xb.enAnalyse || xb.enEdition) return;
    gardeJeu garde = arreterRecherche();
    demarrerRecherche(std::move(garde), demandeAnalyse());
}

constexpr frontal XBOARD{COMMANDES, editer, entrerCoupAdversaire, apresJeu, apresLigne, false};

}  // namespace

const frontal& frontalXboard() { return XBOARD; }

void reinitialiserXboard() { xb = etatXboard{}; }

std::string ligneResultat(char lettre)
{
    switch (lettre) {
        case 'B': return "1-0 {White mates}";
        case 'N': return "0-1 {Black mates}";
        case 'C': return "1/2-1/2 {50 move rule}";
        case 'M': return "1/2-1/2 {Insufficient material}";
        case 'P': return "1/2-1/2 {Stalemate}";
        case 'R': return "1/2-1/2 {Draw by repetition}";
        default: return "";
    }
}
