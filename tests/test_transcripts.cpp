// test_transcripts.cpp: whole sessions through the engine binary, as a GUI
// drives it: each transcript is checked byte for byte on stdout and on the log
// file the engine leaves in its working directory; also a second run in the
// same directory, and a run where the log cannot be created.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "aides.hpp"
#include "moteur.hpp"

namespace {

using namespace aides;
using namespace std::chrono_literals;

// The start and stop notes, as texts that add up with the others.
const std::string DEMARRAGE = NOTE_DEPART;
const std::string ARRET = NOTE_ARRET;

// The six lines that answer "protover", as stdout shows them.
const std::string FONCTIONS =
    "feature myname=\"Orvanelle 0.4.2.0.2\"\n"
    "feature ping=1\n"
    "feature sigint=0\n"
    "feature sigterm=0\n"
    "feature variants=\"normal\"\n"
    "feature setboard=1\n"
    "feature done=1\n";

// The same lines as the log records them.
const std::string FONCTIONS_JOURNAL =
    "<- feature myname=\"Orvanelle 0.4.2.0.2\"\n"
    "<- feature ping=1\n"
    "<- feature sigint=0\n"
    "<- feature sigterm=0\n"
    "<- feature variants=\"normal\"\n"
    "<- feature setboard=1\n"
    "<- feature done=1\n";

// "board" after 1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. O-O.
const std::string VIGNETTE_ITALIENNE =
    "** @== A B C D E F G H ==@\n"
    "** |                     |\n"
    "** 8   t : f d r f . t   8\n"
    "** 7   p p p p : p p p   7\n"
    "** 6   . : c : . c . :   6\n"
    "** 5   : . : . p . : .   5\n"
    "** 4   . : F : P : . :   4\n"
    "** 3   : . : . : C : .   3\n"
    "** 2   P P P P . P P P   2\n"
    "** 1   T C F D : T R .   1\n"
    "** |                     |\n"
    "** @== A B C D E F G H ==@\n"
    "** Trait -1\n"
    "** En passant 0\n"
    "** Coups 2.5\n"
    "** Roque 10\n";

// "board" after "setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6 37 80".
const std::string VIGNETTE_EN_PASSANT =
    "** @== A B C D E F G H ==@\n"
    "** |                     |\n"
    "** 8   . : . : r : . :   8\n"
    "** 7   : . : . : . : .   7\n"
    "** 6   . : . : . : . :   6\n"
    "** 5   : . : p P . : .   5\n"
    "** 4   . : . : . : . :   4\n"
    "** 3   : . : . : . : .   3\n"
    "** 2   . : . : . : . :   2\n"
    "** 1   : . : . R . : .   1\n"
    "** |                     |\n"
    "** @== A B C D E F G H ==@\n"
    "** Trait 1\n"
    "** En passant 4\n"
    "** Coups 18.5\n"
    "** Roque 0\n";

// The same after e5d6, taking en passant.
const std::string VIGNETTE_APRES_PRISE =
    "** @== A B C D E F G H ==@\n"
    "** |                     |\n"
    "** 8   . : . : r : . :   8\n"
    "** 7   : . : . : . : .   7\n"
    "** 6   . : . P . : . :   6\n"
    "** 5   : . : . : . : .   5\n"
    "** 4   . : . : . : . :   4\n"
    "** 3   : . : . : . : .   3\n"
    "** 2   . : . : . : . :   2\n"
    "** 1   : . : . R . : .   1\n"
    "** |                     |\n"
    "** @== A B C D E F G H ==@\n"
    "** Trait -1\n"
    "** En passant 0\n"
    "** Coups 0.0\n"
    "** Roque 0\n";

// "board" after e7e8q on "k7/4P3/8/8/8/8/8/4K3 w - - 0 1".
const std::string VIGNETTE_DAME =
    "** @== A B C D E F G H ==@\n"
    "** |                     |\n"
    "** 8   r : . : D : . :   8\n"
    "** 7   : . : . : . : .   7\n"
    "** 6   . : . : . : . :   6\n"
    "** 5   : . : . : . : .   5\n"
    "** 4   . : . : . : . :   4\n"
    "** 3   : . : . : . : .   3\n"
    "** 2   . : . : . : . :   2\n"
    "** 1   : . : . R . : .   1\n"
    "** |                     |\n"
    "** @== A B C D E F G H ==@\n"
    "** Trait -1\n"
    "** En passant 0\n"
    "** Coups 0.0\n"
    "** Roque 0\n";

// The same before e7e8k, which is no legal move: refused, the board stays.
const std::string VIGNETTE_PION_EN_E7 =
    "** @== A B C D E F G H ==@\n"
    "** |                     |\n"
    "** 8   r : . : . : . :   8\n"
    "** 7   : . : . P . : .   7\n"
    "** 6   . : . : . : . :   6\n"
    "** 5   : . : . : . : .   5\n"
    "** 4   . : . : . : . :   4\n"
    "** 3   : . : . : . : .   3\n"
    "** 2   . : . : . : . :   2\n"
    "** 1   : . : . R . : .   1\n"
    "** |                     |\n"
    "** @== A B C D E F G H ==@\n"
    "** Trait 1\n"
    "** En passant 0\n"
    "** Coups 0.0\n"
    "** Roque 0\n";

// Returns n decimal digits 1234567890123..., a number without leading zeros.
std::string chiffres(std::size_t n)
{
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t += static_cast<char>('0' + (i + 1) % 10);
    return t;
}

// One transcript: the whole input, and what stdout and the log must hold.
struct transcript {
    std::string nom;
    std::string entree;
    std::string sortie;
    std::string journal;
};

// Shows a transcript by its name in test names and failure messages.
void PrintTo(const transcript& t, std::ostream* os) { *os << t.nom; }

// Returns the table of transcripts.
std::vector<transcript> transcripts()
{
    const std::string p121 = chiffres(121), p122 = chiffres(122);  // "ping " + them: 126, 127 chars
    const std::string z127(127, 'z');
    return {
        {"QuitApresDemarrage", "quit\n", "", DEMARRAGE + "-> quit\n" + ARRET},
        {"EntreeVide", "", "", DEMARRAGE + ARRET},
        {"FinDEntreeSansQuit", "ping 1\n", "pong 1\n", DEMARRAGE + "-> ping 1\n<- pong 1\n" + ARRET},
        {"DerniereLigneSansSautDeLigne", "ping 4", "pong 4\n", DEMARRAGE + "-> ping 4<- pong 4\n" + ARRET},
        {"QuitSansSautDeLigne", "quit", "", DEMARRAGE + "-> quit" + ARRET},
        {"UnSeulCaractereEnFinDEntree", "x", "", DEMARRAGE + ARRET},
        {"Protover", "protover 2\nquit\n", FONCTIONS,
         DEMARRAGE + "-> protover 2\n" + FONCTIONS_JOURNAL + "-> quit\n" + ARRET},
        {"Ping", "ping 7\nping\nping 007\nping 99999999999\nquit\n",
         "pong 7\npong 0\npong 7\npong 99999999999\n",
         DEMARRAGE + "-> ping 7\n<- pong 7\n-> ping\n<- pong 0\n-> ping 007\n<- pong 7\n"
                     "-> ping 99999999999\n<- pong 99999999999\n-> quit\n" + ARRET},
        {"MotsInconnus", "NEW\nQuit\n e2e4\nx\n\nping 1\nquit\n", "pong 1\n",
         DEMARRAGE + "-> NEW\n** Commande inconnue: NEW\n"
                     "-> Quit\n** Commande inconnue: Quit\n"
                     "->  e2e4\n** Commande inconnue: \n"
                     "-> x\n** Commande inconnue: x\n"
                     "-> ping 1\n<- pong 1\n-> quit\n" + ARRET},
        {"MotsSansReponse", "xboard\naccepted ping\neasy\nhint\notim 100\nrejected x\npost\nnopost\nquit\n", "",
         DEMARRAGE + "-> xboard\n-> accepted ping\n-> easy\n-> hint\n-> otim 100\n-> rejected x\n"
                     "-> post\n-> nopost\n-> quit\n" + ARRET},
        {"LigneDe126", "ping " + p121 + "\nquit\n", "pong " + p121 + "\n",
         DEMARRAGE + "-> ping " + p121 + "\n<- pong " + p121 + "\n-> quit\n" + ARRET},
        // the 127 characters arrive without their line feed; the lone line feed
        // that follows is dropped, so the next entry goes on on the same log line
        {"LigneDe127", "ping " + p122 + "\nquit\n", "pong " + p122 + "\n",
         DEMARRAGE + "-> ping " + p122 + "<- pong " + p122 + "\n-> quit\n" + ARRET},
        {"LigneDe133EnDeuxMorceaux", "ping " + p122 + "ping 5\nquit\n", "pong " + p122 + "\npong 5\n",
         DEMARRAGE + "-> ping " + p122 + "<- pong " + p122 + "\n-> ping 5\n<- pong 5\n-> quit\n" + ARRET},
        {"MotInconnuDe127", z127 + "\nquit\n", "",
         DEMARRAGE + "-> " + z127 + "** Commande inconnue: " + z127 + "\n-> quit\n" + ARRET},
        {"QuitArreteLaLecture", "quit\nping 1\nprotover 2\n", "", DEMARRAGE + "-> quit\n" + ARRET},
        {"NewPuisBoard", "new\nboard\nquit\n", VIGNETTE_DEPART,
         DEMARRAGE + "-> new\n" + VIGNETTE_VIDE + "-> board\n-> quit\n" + ARRET},
        {"SetboardPuisBoard",
         "new\nforce\nsetboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6 37 80\nboard\ne5d6\nboard\nquit\n",
         VIGNETTE_EN_PASSANT + VIGNETTE_APRES_PRISE,
         DEMARRAGE + "-> new\n" + VIGNETTE_VIDE + "-> force\n-> setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6 37 80\n" +
             VIGNETTE_VIDE + "-> board\n-> e5d6\n-> board\n-> quit\n" + ARRET},
        {"CoupsSurLEchiquier", "new\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nf1c4\ng8f6\ne1g1\nboard\nquit\n",
         VIGNETTE_ITALIENNE,
         DEMARRAGE + "-> new\n" + VIGNETTE_VIDE +
             "-> force\n-> e2e4\n-> e7e5\n-> g1f3\n-> b8c6\n-> f1c4\n-> g8f6\n-> e1g1\n-> board\n-> quit\n" + ARRET},
        // the code line of a fifth character goes to stdout only
        {"PromotionEnDame", "new\nforce\nsetboard k7/4P3/8/8/8/8/8/4K3 w - - 0 1\ne7e8q\nboard\nquit\n",
         "113\n" + VIGNETTE_DAME,
         DEMARRAGE + "-> new\n" + VIGNETTE_VIDE + "-> force\n-> setboard k7/4P3/8/8/8/8/8/4K3 w - - 0 1\n" +
             VIGNETTE_VIDE + "-> e7e8q\n-> board\n-> quit\n" + ARRET},
        {"PromotionInconnue", "new\nforce\nsetboard k7/4P3/8/8/8/8/8/4K3 w - - 0 1\ne7e8k\nboard\nquit\n",
         "107\nIllegal move: e7e8k\n" + VIGNETTE_PION_EN_E7,
         DEMARRAGE + "-> new\n" + VIGNETTE_VIDE + "-> force\n-> setboard k7/4P3/8/8/8/8/8/4K3 w - - 0 1\n" +
             VIGNETTE_VIDE + "-> e7e8k\n<- Illegal move: e7e8k\n-> board\n-> quit\n" + ARRET},
    };
}

// The table of transcripts, one test each.
class Transcripts : public ::testing::TestWithParam<transcript> {};

// Each transcript ends cleanly with exactly its stdout and its log.
TEST_P(Transcripts, SortieEtJournalExacts)
{
    const transcript& t = GetParam();
    sortieMoteur r = lancerMoteur(t.entree);
    ASSERT_FALSE(r.expire);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.sortie, t.sortie);
    EXPECT_EQ(r.journal, t.journal);
}

INSTANTIATE_TEST_SUITE_P(Fondation, Transcripts, ::testing::ValuesIn(transcripts()),
                         [](const ::testing::TestParamInfo<transcript>& i) { return i.param.nom; });

// A GUI's opening session, on stdout and in the log.
TEST(Transcript, SessionDUneInterface)
{
    sortieMoteur r = lancerMoteur("xboard\nprotover 2\nping 7\nnew\nforce\ne2e4\nboard\nNEW\nquit\n");
    ASSERT_FALSE(r.expire);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.sortie,
              FONCTIONS +
                  "pong 7\n"
                  "** @== A B C D E F G H ==@\n"
                  "** |                     |\n"
                  "** 8   t c f d r f c t   8\n"
                  "** 7   p p p p p p p p   7\n"
                  "** 6   . : . : . : . :   6\n"
                  "** 5   : . : . : . : .   5\n"
                  "** 4   . : . : P : . :   4\n"
                  "** 3   : . : . : . : .   3\n"
                  "** 2   P P P P . P P P   2\n"
                  "** 1   T C F D R F C T   1\n"
                  "** |                     |\n"
                  "** @== A B C D E F G H ==@\n"
                  "** Trait -1\n"
                  "** En passant 5\n"
                  "** Coups 0.0\n"
                  "** Roque 15\n");
    EXPECT_EQ(r.journal, DEMARRAGE + "-> xboard\n-> protover 2\n" + FONCTIONS_JOURNAL +
                             "-> ping 7\n<- pong 7\n-> new\n" + VIGNETTE_VIDE +
                             "-> force\n-> e2e4\n-> board\n-> NEW\n** Commande inconnue: NEW\n-> quit\n" + ARRET);
}

// A second run in the same directory empties the first run's log.
TEST(Transcript, UnDeuxiemeLancementRemplaceLeJournal)
{
    dossierTemporaire d;
    ASSERT_FALSE(d.chemin.empty());
    {
        sessionMoteur premier(d.chemin);
        premier.envoyer("protover 2");
        premier.envoyer("ping 1");
        premier.envoyer("quit");
        ASSERT_EQ(premier.fermer(), 0);
        ASSERT_NE(premier.journal().find("<- pong 1\n"), std::string::npos);
    }
    sessionMoteur second(d.chemin);
    second.envoyer("ping 2");
    second.envoyer("quit");
    ASSERT_EQ(second.fermer(), 0);
    EXPECT_EQ(second.sortie(), "pong 2\n");
    EXPECT_EQ(second.journal(), DEMARRAGE + "-> ping 2\n<- pong 2\n-> quit\n" + ARRET);
}

// Returns how many times motif occurs in texte.
int occurrences(const std::string& texte, const std::string& motif)
{
    int n = 0;
    for (std::size_t i = texte.find(motif); i != std::string::npos; i = texte.find(motif, i + 1)) ++n;
    return n;
}

// Without a log the engine plays on, saying so once on stderr only.
TEST(Transcript, SansJournalLeMoteurRepondTout)
{
    const std::string entree = "xboard\nprotover 2\nping 3\nnew\nboard\nNEW\nquit\n";
    const std::string attendu = FONCTIONS + "pong 3\n" + VIGNETTE_DEPART;
    // Each run works in the directory given; its stdout and stderr go into
    // files elsewhere.

    // With a log, for comparison: nothing on stderr.
    dossierTemporaire normal;
    ASSERT_FALSE(normal.chemin.empty());
    const sortieMoteur avec = lancerMoteur(entree, 30s, enFichiers(normal.chemin));
    EXPECT_EQ(avec.code, 0);
    EXPECT_EQ(avec.sortie, attendu);
    EXPECT_EQ(avec.erreurs, "");

    // A directory in the log's place makes its creation fail, for root too.
    dossierTemporaire bloque;
    ASSERT_FALSE(bloque.chemin.empty());
    const std::string leurre = bloque.chemin + "/orvanelle32.log";
    ASSERT_EQ(mkdir(leurre.c_str(), 0700), 0);
    const sortieMoteur sans = lancerMoteur(entree, 30s, enFichiers(bloque.chemin));
    EXPECT_EQ(sans.code, 0);
    EXPECT_EQ(sans.sortie, attendu);  // no error text among the protocol lines
    EXPECT_EQ(occurrences(sans.erreurs, "\n"), 1) << sans.erreurs;
    EXPECT_EQ(occurrences(sans.erreurs, "orvanelle32.log"), 1) << sans.erreurs;
    EXPECT_TRUE(std::filesystem::is_empty(leurre));

    // A directory without write permission, where permissions are enforced.
    if (geteuid() != 0) {
        dossierTemporaire fige;
        ASSERT_FALSE(fige.chemin.empty());
        ASSERT_EQ(chmod(fige.chemin.c_str(), 0555), 0);
        const sortieMoteur r = lancerMoteur(entree, 30s, enFichiers(fige.chemin));
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.sortie, attendu);
        EXPECT_EQ(occurrences(r.erreurs, "\n"), 1) << r.erreurs;
        EXPECT_EQ(occurrences(r.erreurs, "orvanelle32.log"), 1) << r.erreurs;
        EXPECT_FALSE(std::filesystem::exists(fige.chemin + "/orvanelle32.log"));
    }
}

}  // namespace
