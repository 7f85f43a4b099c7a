// entree.cpp: the command loop and the dispatcher of protocol commands.
//
// Lines are handled one by one on the main thread. Commands that change the
// game ("new", "setboard", "force", "white", "black", "result", "quit", an
// opponent's move) first stop a running search, which then plays nothing;
// the others are served at once beside it, under verrouPartie.
#include "entree.hpp"

#include <cctype>
#include <climits>
#include <cstring>

#include "liste.hpp"
#include "partie.hpp"
#include "recherche.hpp"
#include "sortie.hpp"
#include "temps.hpp"

std::atomic<int> verb{1};

namespace {

// Set by the first "new" or "setboard": until then the game record is all
// zero, has no board border, and takes no move.
bool positionPrete = false;

// The feature lines that answer "protover".
constexpr const char* FONCTIONS[] = {
    "feature myname=\"Orvanelle 0.4.2.0.2\"",
    "feature ping=1",
    "feature sigint=0",
    "feature sigterm=0",
    "feature variants=\"normal\"",
    "feature done=1",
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

// True when a word reads as a move by its text alone: four coordinates, and
// perhaps a fifth character.
bool ressembleAUnCoup(const std::string& mot)
{
    if (mot.size() != 4 && mot.size() != 5) return false;
    auto colonne = [](char c) { return c >= 'a' && c <= 'h'; };
    auto rangee = [](char c) { return c >= '1' && c <= '8'; };
    return colonne(mot[0]) && rangee(mot[1]) && colonne(mot[2]) && rangee(mot[3]);
}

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

// Sets up a fresh game: default time control, depth 5, the engine Black.
void nouvellePartie()
{
    arreterRecherche();
    std::lock_guard<std::mutex> garde(verrouPartie);
    cad = initCadence();
    prof_max = 5;
    enCours = reglerPartie(cad, FEN_DEPART, NOIR);
    initHistorique(enCours.courante);
    positionPrete = true;
}

// Starts the search when the engine has taken the side to move ("go").
void jouer()
{
    {
        std::lock_guard<std::mutex> garde(verrouPartie);
        enCours.couleur = enCours.courante.trait;
        if (!positionPrete || rechercheEnCours()) return;
    }
    demarrerRecherche();
}

// Offers a word to move input; returns false when it reads as no move.
bool entrerCoupAdversaire(const std::string& mot)
{
    if (ressembleAUnCoup(mot)) arreterRecherche();
    bool lancer;
    {
        std::lock_guard<std::mutex> garde(verrouPartie);
        coup c = obtenirCoup(mot.c_str());
        if (c.xDep == 0 || c.yDep == 0 || c.xArr == 0 || c.yArr == 0 || c.nature == HORS) return false;
        if (!positionPrete) return false;
        enCours.courante = entrerCoup(enCours.courante, c);
        noterPosition(enCours.courante);
        lancer = enCours.couleur != 0;
    }
    if (lancer) demarrerRecherche();
    return true;
}

}  // namespace

// Cuts the first word off texte: returns the word (up to the first space,
// line feed or the end) and leaves in texte the rest after that one
// delimiter, up to the next line feed.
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

// Returns the leading decimal integer of a word (0 when it has none),
// bounded to the range of an int.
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

// Returns the leading decimal integer of a word written out in full, however
// long: "0" when it has none.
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

// Returns the leading decimal number of a word, fraction allowed (0 when none).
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

// Reads one line of at most 127 characters into tampon (128 bytes), its line
// feed kept; returns false at the end of input or on a read error.
bool lireLigne(char* tampon)
{
    return std::fgets(tampon, 128, stdin) != nullptr;
}

// Handles one received line: logs it, cuts the command word and carries out
// the first command of that name; any other word is offered as a move.
void traiter(const char* texte, int* continuer)
{
    if (texte == nullptr || std::strlen(texte) < 2) return;
    journal("-> ", texte, "", 1);
    std::string reste = texte;
    const std::string mot = extrait(reste);

    if (mot == "xboard") {
        *continuer = 1;
    } else if (mot == "protover") {
        for (const char* ligne : FONCTIONS) envoi(ligne);
    } else if (mot == "ping") {
        envoi("pong " + texteEntier(extrait(reste)));
    } else if (mot == "new") {
        nouvellePartie();
    } else if (mot == "quit") {
        arreterRecherche();
        *continuer = 0;
        journal("** ", "Arrêt d'Orvanelle", "\n", 1);
    } else if (mot == "force") {
        arreterRecherche();
        std::lock_guard<std::mutex> garde(verrouPartie);
        enCours.couleur = 0;
    } else if (mot == "go") {
        jouer();
    } else if (mot == "black" || mot == "white") {
        arreterRecherche();
        std::lock_guard<std::mutex> garde(verrouPartie);
        const bool noir = mot == "black";
        enCours.courante.trait = noir ? NOIR : BLANC;
        enCours.couleur = noir ? BLANC : NOIR;
        // another side to move makes another position: count repetitions afresh
        initHistorique(enCours.courante);
    } else if (mot == "level") {
        int parPeriode = argumentEntier(reste);
        int base = argumentEntier(reste);
        int increment = argumentEntier(reste);
        std::lock_guard<std::mutex> garde(verrouPartie);
        cad = reglerCadence(&cad, 3, parPeriode);
        cad = reglerCadence(&cad, 1, produitBorne(base, 60));
        cad = reglerCadence(&cad, 2, increment);
    } else if (mot == "st") {
        int secondes = argumentEntier(reste);
        std::lock_guard<std::mutex> garde(verrouPartie);
        cad = reglerCadence(&cad, 3, 1);
        cad = reglerCadence(&cad, 1, secondes);
    } else if (mot == "sd") {
        int profondeur = argumentEntier(reste);
        std::lock_guard<std::mutex> garde(verrouPartie);
        prof_max = borneProfondeur(profondeur);
    } else if (mot == "time") {
        float centiemes = lireDecimal(extrait(reste));
        std::lock_guard<std::mutex> garde(verrouPartie);
        synchroniser(centiemes / 100.0f);
    } else if (mot == "result") {
        const std::string r = extrait(reste);
        arreterRecherche();
        std::lock_guard<std::mutex> garde(verrouPartie);
        if (r == "1-0") enCours.issue = 'B';
        if (r == "1/2-1/2") enCours.issue = 'X';
        if (r == "0-1") enCours.issue = 'N';
    } else if (mot == "post") {
        verb = 1;
    } else if (mot == "nopost") {
        verb = 0;
    } else if (mot == "name") {
        const std::string nom = extrait(reste);
        std::lock_guard<std::mutex> garde(verrouPartie);
        reglerAdv(nom.c_str(), 1);
    } else if (mot == "computer") {
        std::lock_guard<std::mutex> garde(verrouPartie);
        reglerAdv(nullptr, 2);
    } else if (mot == "setboard") {
        arreterRecherche();
        std::lock_guard<std::mutex> garde(verrouPartie);
        enCours.courante = convFEN(reste.c_str());
        initHistorique(enCours.courante);
        positionPrete = true;
    } else if (mot == "accepted" || mot == "easy" || mot == "hint" || mot == "otim" ||
               mot == "rejected") {
        // nothing to do: no pondering, no hints, the opponent's clock is not kept
    } else if (mot == "board") {
        std::lock_guard<std::mutex> garde(verrouPartie);
        afficherPosition(enCours.courante, 1);
    } else if (mot == "moves") {
        std::lock_guard<std::mutex> garde(verrouPartie);
        if (positionPrete) {
            position p = enCours.courante;  // the list lives only as long as the listing
            listeCoups coups;
            chercherCoups(&p, 1, coups);
        }
    } else if (!entrerCoupAdversaire(mot)) {
        journal("** Commande inconnue: ", mot.c_str(), "\n", 1);
    }
}

// Runs the command loop until "quit" or the end of input. At the end of
// input the engine stops as on "quit". No search outlives the loop.
void attendre()
{
    int continuer = 1;
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    while (continuer) {
        char tampon[128];
        if (!lireLigne(tampon)) {
            arreterRecherche();
            journal("** ", "Arrêt d'Orvanelle", "\n", 1);
            break;
        }
        traiter(tampon, &continuer);
    }
    arreterRecherche();
}

// Whether a position has been set up ("new" or "setboard") since start-up.
bool positionEnPlace() { return positionPrete; }
