// entree.cpp: the command loop, the handling of one received line, and the
// reset of the whole engine state.
//
// Lines are handled one by one on the main thread. Each is logged, its first
// word cut off and handed to the front end of the session: a session whose
// first command word is "uci" speaks UCI (uci.cpp) until it ends, any other
// speaks xboard (xboard.cpp). A front end is a table of commands that
// protocole.cpp runs under the guard each one needs.
#include "entree.hpp"

#include <cstdio>

#include "fil.hpp"
#include "partie.hpp"
#include "protocole.hpp"
#include "recherche.hpp"
#include "sortie.hpp"
#include "temps.hpp"
#include "uci.hpp"
#include "xboard.hpp"

namespace {

// What the loop knows of the session: which protocol it speaks, once a line
// has said it (until then its lines go to xboard).
enum class protocole { inconnu, xboard, uci };
struct etatSession {
    protocole langue = protocole::inconnu;
};
etatSession session;

// The front end of the session.
const frontal& frontalDeSession() { return session.langue == protocole::uci ? frontalUci() : frontalXboard(); }

// True when an xboard command word names a row of xboard's table or reads as
// a move: the session then speaks xboard.
bool motXboard(const std::string& mot)
{
    for (const commande& c : frontalXboard().commandes)
        if (mot == c.mot) return true;
    return ressembleAUnCoup(mot);
}

}  // namespace

namespace {

// Reads into tampon at most taille - 1 bytes of standard input, stopping after
// the first line feed, and ends them with a NUL; returns false when the input
// ended (or failed) before any byte. A NUL byte read is dropped: the line goes
// on to its line feed, and nothing after the NUL is cut off it or glued to
// the next line.
bool lireMorceau(char* tampon, int taille)
{
    int n = 0;
    bool lu = false;
    while (n < taille - 1) {
        const int c = std::getc(stdin);
        if (c == EOF) break;
        lu = true;
        if (c == '\0') continue;
        tampon[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    tampon[n] = '\0';
    return lu;
}

}  // namespace

bool lireLigne(char* tampon) { return lireMorceau(tampon, 128); }

bool lireLigneEntiere(std::string& ligne)
{
    ligne.clear();
    char tampon[128];
    while (lireMorceau(tampon, sizeof tampon)) {
        ligne += tampon;
        if (!ligne.empty() && ligne.back() == '\n') return true;
    }
    return !ligne.empty();
}

// A carriage return before the line feed is dropped first, so that a line
// from a GUI that ends its lines with CR LF reads as the same line. The
// session speaks UCI from a line whose first word is "uci", and xboard from
// a line that names an xboard command or a move, whichever comes first.
void traiter(const char* texte, int* continuer)
{
    if (texte == nullptr) return;
    std::string ligne = texte;
    if (ligne.size() >= 2 && ligne.compare(ligne.size() - 2, 2, "\r\n") == 0) ligne.erase(ligne.size() - 2, 1);
    if (ligne.size() < 2) return;
    journalRecu(ligne);
    const std::string sansFin = ligne.substr(0, ligne.find('\n'));
    const std::vector<std::string> motsUci = mots(sansFin);
    if (session.langue == protocole::inconnu && !motsUci.empty() && motsUci[0] == "uci")
        session.langue = protocole::uci;
    std::string reste = ligne;
    std::string mot;
    if (session.langue == protocole::uci) {
        // UCI's words: any run of spaces and tabs separates them
        if (motsUci.empty()) return;
        mot = motsUci[0];
        reste = sansFin.substr(sansFin.find(mot) + mot.size());
    } else {
        mot = extrait(reste);
        if (session.langue == protocole::inconnu && motXboard(mot)) session.langue = protocole::xboard;
    }
    executer(frontalDeSession(), mot, reste, continuer);
}

// At the end of input the engine stops as on "quit" (a UCI search first
// gives its "bestmove"). No search outlives the loop. An xboard line is read
// 127 characters at a time, a UCI line whole (a "position" line grows with
// the game).
void attendre()
{
    int continuer = 1;
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    while (continuer) {
        char tampon[128];
        std::string ligne;
        const bool uci = session.langue == protocole::uci;
        const bool lue = uci ? lireLigneEntiere(ligne) : lireLigne(tampon);
        if (!lue) {
            gardeJeu garde = arreterRecherche(frontalDeSession().arretAvecCoup);
            quitter(&continuer);
            break;
        }
        traiter(uci ? ligne.c_str() : tampon, &continuer);
        const frontal& f = frontalDeSession();
        if (continuer && f.apresLigne != nullptr) f.apresLigne();
    }
    gardeJeu garde = arreterRecherche();
}

void reinitialiserMoteur()
{
    gardeJeu garde = arreterRecherche();
    enCours = reglerPartieDepuis(initCadence(), convFENSansJournal(FEN_DEPART), NOIR);
    verb = 1;
    session = etatSession{};
    reinitialiserXboard();
    reinitialiserUci();
    reinitialiserRecherche();
}
