// entree.cpp: the command loop, the dispatcher of protocol commands (with
// edit mode and analysis mode), and the reset of the whole engine state.
// A session whose first command word is "uci" goes to the UCI dispatcher
// (uci.cpp) instead, until it ends.
//
// Lines are handled one by one on the main thread. Each command word has a
// kind: a game command stops a running search first (it then plays nothing)
// and runs under the game lock; a reading command runs under the game lock
// beside the search; the others need neither.
#include "entree.hpp"

#include <cctype>
#include <climits>
#include <cstring>

#include "liste.hpp"
#include "partie.hpp"
#include "recherche.hpp"
#include "sortie.hpp"
#include "temps.hpp"
#include "uci.hpp"

namespace {

// The dispatcher's own state, beside the game.
struct etatEntree {
    bool enEdition = false;      // edit mode: the words set up a position
    int couleurEdition = BLANC;  // colour of the pieces that edit words place
    position edition{};          // the position being set up
    bool enAnalyse = false;      // analysis mode: the engine analyses and never moves
    bool premiereLigne = true;   // no command word has been read yet
    bool uci = false;            // the session speaks UCI (its first word was "uci")
};
etatEntree entree;

// The feature lines that answer "protover".
constexpr const char* FONCTIONS[] = {
    "feature myname=\"Orvanelle 0.4.2.0.2\"",
    "feature ping=1",
    "feature sigint=0",
    "feature sigterm=0",
    "feature variants=\"normal\"",
    "feature done=1",
};

// What a command needs around it: nothing, the game lock, or the search
// stopped and then the game lock.
enum class genreCommande { libre, lecture, jeu };

// The command being handled: the rest of its line and the loop's running flag.
struct contexte {
    std::string& reste;
    int* continuer;
};

// One command word, its kind and what it does.
struct commande {
    const char* mot;
    genreCommande genre;
    void (*agir)(contexte& c);
};

// Skips leading white space and reads an optional sign; returns the index of
// the first digit and sets negatif.
std::size_t debutNombre(const std::string& mot, bool& negatif)
{
    std::size_t i = 0;
    while (i < mot.size() && std::isspace(static_cast<unsigned char>(mot[i]))) ++i;
    negatif = false;
    if (i < mot.size() && (mot[i] == '+' || mot[i] == '-')) negatif = mot[i++] == '-';
    return i;
}

bool estChiffre(char c) { return c >= '0' && c <= '9'; }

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
    if (entree.enEdition) return;
    if (entree.enAnalyse)
        demarrerRecherche(std::move(garde), butRecherche::analyser);
    else if (lancer)
        demarrerRecherche(std::move(garde), butRecherche::jouer);
}

// ---- the commands, in the order of the table below

void cmdXboard(contexte& c) { *c.continuer = 1; }

void cmdProtover(contexte&)
{
    for (const char* ligne : FONCTIONS) envoi(ligne);
}

void cmdPing(contexte& c) { envoi("pong " + texteEntier(extrait(c.reste))); }

void cmdNew(contexte&)
{
    cad = initCadence();
    tempsParCoup = 0.0f;
    prof_max = 5;
    enCours = reglerPartie(cad, FEN_DEPART, NOIR);
    initHistorique(enCours.courante);
}

void cmdQuit(contexte& c) { quitter(c.continuer); }

void cmdForce(contexte&) { enCours.couleur = 0; }

// "go" leaves analysis mode; while a search for the engine's move runs it only
// gives the engine the side to move, which that search already plays. The
// search sends its move and counts as over under the game lock, so under that
// lock a search either still owes its move or a new one must start.
void cmdGo(contexte&)
{
    if (!entree.enAnalyse) {
        gardeLecture garde = lirePartie();
        if (rechercheEnCours()) {
            enCours.couleur = enCours.courante.trait;
            return;
        }
    }
    entree.enAnalyse = false;
    gardeJeu garde = arreterRecherche();
    enCours.couleur = enCours.courante.trait;
    demarrerRecherche(std::move(garde), butRecherche::jouer);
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
    cad = reglerCadence(&cad, 3, parPeriode);
    cad = reglerCadence(&cad, 1, produitBorne(base, 60));
    cad = reglerCadence(&cad, 2, increment);
    tempsParCoup = 0.0f;
}

// Besides the time control, the seconds are a limit on each move: xboard
// flags an engine the moment a move under "st" takes longer.
void cmdSt(contexte& c)
{
    int secondes = argumentEntier(c.reste);
    cad = reglerCadence(&cad, 3, 1);
    cad = reglerCadence(&cad, 1, secondes);
    tempsParCoup = static_cast<float>(secondes > 0 ? secondes : 0);
}

void cmdSd(contexte& c) { prof_max = borneProfondeur(argumentEntier(c.reste)); }

void cmdTime(contexte& c) { synchroniser(lireDecimal(extrait(c.reste)) / 100.0f); }

void cmdResult(contexte& c)
{
    const std::string r = extrait(c.reste);
    if (r == "1-0") enCours.issue = 'B';
    if (r == "1/2-1/2") enCours.issue = 'X';
    if (r == "0-1") enCours.issue = 'N';
}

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
    entree.enEdition = true;
    entree.couleurEdition = BLANC;
    entree.edition = enCours.courante;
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
    entree.enAnalyse = true;
    enCours.couleur = 0;
}

void cmdExit(contexte&)
{
    if (!entree.enAnalyse) return;
    gardeJeu garde = arreterRecherche();
    entree.enAnalyse = false;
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
    {"go", genreCommande::libre, cmdGo},
    {"black", genreCommande::jeu, cmdBlack},
    {"white", genreCommande::jeu, cmdWhite},
    {"level", genreCommande::lecture, cmdLevel},
    {"st", genreCommande::lecture, cmdSt},
    {"sd", genreCommande::lecture, cmdSd},
    {"time", genreCommande::lecture, cmdTime},
    {"result", genreCommande::jeu, cmdResult},
    {"post", genreCommande::libre, cmdPost},
    {"nopost", genreCommande::libre, cmdNopost},
    {"name", genreCommande::lecture, cmdName},
    {"computer", genreCommande::lecture, cmdComputer},
    {"setboard", genreCommande::jeu, cmdSetboard},
    {"accepted", genreCommande::libre, cmdIgnore},
    {"easy", genreCommande::libre, cmdIgnore},
    {"hint", genreCommande::libre, cmdIgnore},
    {"otim", genreCommande::libre, cmdIgnore},
    {"rejected", genreCommande::libre, cmdIgnore},
    {"board", genreCommande::lecture, cmdBoard},
    {"moves", genreCommande::lecture, cmdMoves},
    // what xboard sends beyond the words above
    {"edit", genreCommande::jeu, cmdEdit},
    {"undo", genreCommande::jeu, cmdUndo},
    {"remove", genreCommande::jeu, cmdRemove},
    {"?", genreCommande::libre, cmdMaintenant},
    {"analyze", genreCommande::jeu, cmdAnalyze},
    {"exit", genreCommande::libre, cmdExit},
    {".", genreCommande::libre, cmdIgnore},
    {"bk", genreCommande::libre, cmdIgnore},
};

// Runs a command inside what its kind needs.
void executer(const commande& cmd, contexte& c)
{
    switch (cmd.genre) {
        case genreCommande::libre:
            cmd.agir(c);
            break;
        case genreCommande::lecture: {
            gardeLecture garde = lirePartie();
            cmd.agir(c);
            break;
        }
        case genreCommande::jeu: {
            gardeJeu garde = arreterRecherche();
            cmd.agir(c);
            if (*c.continuer) enchainer(std::move(garde), false);
            break;
        }
    }
}

// Offers a word to move input; returns false when it reads as no move. The
// word is read against the board even then, as it may print its code line.
bool entrerCoupAdversaire(const std::string& mot)
{
    if (!ressembleAUnCoup(mot)) {
        gardeLecture garde = lirePartie();
        obtenirCoup(mot.c_str());
        return false;
    }
    gardeJeu garde = arreterRecherche();
    const coup c = obtenirCoup(mot.c_str());
    if (c.nature == HORS) return false;
    enCours.courante = entrerCoupRecu(enCours.courante, c);
    noterPosition(enCours.courante);
    enchainer(std::move(garde), enCours.couleur != 0);
    return true;
}

// Handles a word in edit mode: "#" clears the board, "c" switches the colour,
// a piece word places or removes a piece, "." puts the position on the board
// and leaves; "quit" still ends the engine.
void editer(const std::string& mot, int* continuer)
{
    if (mot == "quit") {
        gardeJeu garde = arreterRecherche();
        quitter(continuer);
    } else if (mot == "#") {
        entree.edition = viderEchiquier(entree.edition);
    } else if (mot == "c") {
        entree.couleurEdition = -entree.couleurEdition;
    } else if (mot == ".") {
        gardeJeu garde = arreterRecherche();
        entree.enEdition = false;
        enCours.courante = finirEdition(entree.edition);
        initHistorique(enCours.courante);
        enchainer(std::move(garde), false);
    } else if (!editerCase(entree.edition, mot, entree.couleurEdition)) {
        journal("** Commande inconnue: ", mot.c_str(), "\n", 1);
    }
}

}  // namespace

std::string extrait(std::string& texte)
{
    std::size_t fin = texte.find_first_of(" \n");
    if (fin == std::string::npos) {
        std::string mot = texte;
        texte.clear();
        return mot;
    }
    std::string mot = texte.substr(0, fin);
    std::size_t finReste = texte.find('\n', fin + 1);
    texte = texte.substr(fin + 1, finReste == std::string::npos ? std::string::npos : finReste - fin - 1);
    return mot;
}

int lireEntier(const std::string& mot)
{
    bool negatif;
    long long valeur = 0;
    for (std::size_t i = debutNombre(mot, negatif); i < mot.size() && estChiffre(mot[i]); ++i) {
        valeur = valeur * 10 + (mot[i] - '0');
        if (valeur > static_cast<long long>(INT_MAX) + 1) valeur = static_cast<long long>(INT_MAX) + 1;
    }
    if (negatif) valeur = -valeur;
    if (valeur > INT_MAX) return INT_MAX;
    return static_cast<int>(valeur);
}

std::string texteEntier(const std::string& mot)
{
    bool negatif;
    std::size_t i = debutNombre(mot, negatif);
    std::string chiffres;
    for (; i < mot.size() && estChiffre(mot[i]); ++i)
        if (!chiffres.empty() || mot[i] != '0') chiffres += mot[i];
    if (chiffres.empty()) return "0";
    return negatif ? "-" + chiffres : chiffres;
}

float lireDecimal(const std::string& mot)
{
    bool negatif;
    std::size_t i = debutNombre(mot, negatif);
    double valeur = 0.0;
    for (; i < mot.size() && estChiffre(mot[i]); ++i) valeur = valeur * 10.0 + (mot[i] - '0');
    if (i < mot.size() && mot[i] == '.') {
        double poids = 0.1;
        for (++i; i < mot.size() && estChiffre(mot[i]); ++i, poids /= 10.0) valeur += (mot[i] - '0') * poids;
    }
    constexpr double MAXIMUM = 1e30;  // well inside a float
    if (valeur > MAXIMUM) valeur = MAXIMUM;
    return static_cast<float>(negatif ? -valeur : valeur);
}

bool lireLigne(char* tampon) { return std::fgets(tampon, 128, stdin) != nullptr; }

bool lireLigneEntiere(std::string& ligne)
{
    ligne.clear();
    char tampon[128];
    while (std::fgets(tampon, sizeof tampon, stdin) != nullptr) {
        ligne += tampon;
        if (!ligne.empty() && ligne.back() == '\n') return true;
    }
    return !ligne.empty();
}

// A carriage return before the line feed is dropped first, so that a line
// from a GUI that ends its lines with CR LF reads as the same line.
void traiter(const char* texte, int* continuer)
{
    if (texte == nullptr) return;
    std::string ligne = texte;
    if (ligne.size() >= 2 && ligne.compare(ligne.size() - 2, 2, "\r\n") == 0) ligne.erase(ligne.size() - 2, 1);
    if (ligne.size() < 2) return;
    journal("-> ", ligne.c_str(), "", 1);
    std::string reste = ligne;
    const std::string mot = extrait(reste);
    if (entree.premiereLigne) {
        entree.premiereLigne = false;
        entree.uci = mot == "uci";
    }
    if (entree.uci) {
        traiterUci(mot, reste, continuer);
        return;
    }
    if (entree.enEdition) {
        editer(mot, continuer);
        return;
    }
    for (const commande& cmd : COMMANDES) {
        if (mot == cmd.mot) {
            contexte c{reste, continuer};
            executer(cmd, c);
            return;
        }
    }
    if (!entrerCoupAdversaire(mot)) journal("** Commande inconnue: ", mot.c_str(), "\n", 1);
}

// At the end of input the engine stops as on "quit". No search outlives the
// loop. An xboard line is read 127 characters at a time, a UCI line whole (a
// "position" line grows with the game). An analysis that had to stop for a
// line (when it runs on this thread) starts again once the line is handled.
void attendre()
{
    int continuer = 1;
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    while (continuer) {
        char tampon[128];
        std::string ligne;
        const bool lue = entree.uci ? lireLigneEntiere(ligne) : lireLigne(tampon);
        if (!lue) {
            gardeJeu garde = arreterRecherche();
            quitter(&continuer);
            break;
        }
        traiter(entree.uci ? ligne.c_str() : tampon, &continuer);
        if (continuer && analyseAReprendre() && entree.enAnalyse && !entree.enEdition) {
            gardeJeu garde = arreterRecherche();
            demarrerRecherche(std::move(garde), butRecherche::analyser);
        }
    }
    gardeJeu garde = arreterRecherche();
}

void quitter(int* continuer)
{
    *continuer = 0;
    journal("** ", "Arrêt d'Orvanelle", "\n", 1);
}

void reinitialiserMoteur()
{
    gardeJeu garde = arreterRecherche();
    cad = initCadence();
    tempsParCoup = 0.0f;
    prof_max = 5;
    enCours = construirePartie(cad, lireFEN(FEN_DEPART), NOIR);
    initHistorique(enCours.courante);
    mvprov = variante{};
    verb = 1;
    entree = etatEntree{};
    remettreNoeuds();
}
