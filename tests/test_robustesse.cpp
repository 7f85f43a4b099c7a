// test_robustesse.cpp: the engine binary where it is tried hardest: no thread
// can be started, the log's disk is full, the command that follows a mating
// move at once, promotion letters in upper case.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "aides.hpp"
#include "moteur.hpp"
#include "partie.hpp"
#include "sortie.hpp"

namespace {

using namespace std::chrono_literals;
using namespace aides;

#if defined(__SANITIZE_THREAD__)
constexpr bool TSAN = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool TSAN = true;
#else
constexpr bool TSAN = false;
#endif
#else
constexpr bool TSAN = false;
#endif

// True in a build with AddressSanitizer or ThreadSanitizer, which reserve
// more address space than any small limit allows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITISE = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool SANITISE = true;
#else
constexpr bool SANITISE = false;
#endif
#else
constexpr bool SANITISE = false;
#endif

// In the child: one process for the user at most, so that no thread can be
// started. Root is above that limit, so the child first becomes nobody (its
// working directory opened to everyone for the log).
void limiterProcessus()
{
    if (geteuid() == 0) {
        chmod(".", 0777);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
    }
    const rlimit un{1, 1};
    if (setrlimit(RLIMIT_NPROC, &un) != 0) _exit(124);
    // LeakSanitizer's check at exit needs a thread of its own
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
}

// Without threads the engine says so once on stderr and searches on the main
// thread: it still moves (each time), answers, ends cleanly; an analysis
// stops for each line that arrives and goes on after it.
TEST(SansFil, LeMoteurJoueQuandMeme)
{
    if (TSAN) GTEST_SKIP() << "ThreadSanitizer needs threads of its own";
    sessionMoteur s("", limiterProcessus);
    for (const char* l : {"new", "sd 3", "nopost", "e2e4"}) s.envoyer(l);
    const std::string premier = s.attendreLigne("move ", 60s);
    ASSERT_FALSE(premier.empty()) << s.erreurs();
    const std::optional<position> apres = apresCoup(convFENSansJournal(FEN_DEPART), "e2e4");
    EXPECT_TRUE(coupLegal(*apres, premier.substr(5)).has_value()) << premier;
    s.envoyer("d2d4");
    EXPECT_FALSE(s.attendreLigne("move ", 60s).empty());
    for (const std::string& l : {std::string("force"), std::string("setboard ") + MAT_EN_UN_BLANC, std::string("post"),
                                 std::string("analyze")})
        s.envoyer(l);
    ASSERT_FALSE(s.attendreLigne("2 100001 ", 60s).empty()) << s.sortie();
    s.envoyer("ping 1");
    EXPECT_EQ(s.attendreLigne("pong", 60s), "pong 1");
    EXPECT_FALSE(s.attendreLigne("2 100001 ", 60s).empty()) << "the analysis did not go on";
    s.envoyer("exit");
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(60s), 0);
    EXPECT_EQ(s.erreurs(),
              "orvanelle: cannot start the search thread (Resource temporarily unavailable); "
              "searching on the main thread\n");
    EXPECT_TRUE(finitParArret(s.journal())) << s.journal();
}

// A log whose disk is full: one line on stderr, and play goes on.
TEST(Journal, DisquePlein)
{
    dossierTemporaire dossier;
    ASSERT_FALSE(dossier.chemin.empty());
    ASSERT_EQ(symlink("/dev/full", (dossier.chemin + "/" + NOM_JOURNAL).c_str()), 0);
    {
        sessionMoteur s(dossier.chemin);
        for (const char* l : {"xboard", "new", "sd 2", "e2e4"}) s.envoyer(l);
        EXPECT_FALSE(s.attendreLigne("move ", 30s).empty());
        s.envoyer("ping 4");
        EXPECT_EQ(s.attendreLigne("pong", 30s), "pong 4");
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(20s), 0);
        EXPECT_EQ(s.erreurs(),
                  "orvanelle: cannot write the log file orvanelle32.log (No space left on device); "
                  "the log is incomplete\n");
    }
}

// The result line of the engine's mating move comes right after the move,
// whatever the interface sends the moment it reads the move: a ping's answer
// or the game's end cannot come between them or cancel it.
TEST(Resultat, SuitLeCoupQuoiQuOnEnvoie)
{
    sessionMoteur s;
    for (const char* l : {"new", "sd 2", "nopost", "force"}) s.envoyer(l);
    const int parties = 100;
    for (int i = 0; i < parties; ++i) {
        const bool blanc = i % 2 == 0;
        s.envoyer(std::string("setboard ") + (blanc ? MAT_EN_UN_BLANC : MAT_EN_UN_NOIR));
        s.envoyer("go");
        ASSERT_EQ(s.attendreLigne("move ", 30s), blanc ? "move a1a8" : "move a8a1");
        s.envoyer(i % 4 < 2 ? "ping " + std::to_string(i) : "result 1-0 {Xboard adjudication}");
        s.envoyer("force");
        EXPECT_EQ(s.attendreLigne("", 30s), blanc ? "1-0 {White mates}" : "0-1 {Black mates}") << "game " << i;
        if (i % 4 < 2) {
            EXPECT_EQ(s.attendreLigne("pong", 30s), "pong " + std::to_string(i));
        }
    }
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(20s), 0);
}

// A promotion letter in upper case promotes as the lower-case one does; the
// code line printed is that of the letter received.
TEST(Promotion, LettreMajuscule)
{
    for (const char* lettre : {"Q", "R", "B", "N"}) {
        SCOPED_TRACE(lettre);
        const sortieMoteur r = lancerMoteur(std::string("new\nforce\nsetboard k7/4P3/8/8/8/8/8/4K3 w - - 0 1\ne7e8") +
                                            lettre + "\nboard\nquit\n");
        const std::string minuscule(1, static_cast<char>(lettre[0] - 'A' + 'a'));
        const position attendue = *apresCoup(convFENSansJournal("k7/4P3/8/8/8/8/8/4K3 w - - 0 1"), "e7e8" + minuscule);
        EXPECT_EQ(r.sortie, std::to_string(static_cast<int>(lettre[0])) + "\n" + textePosition(attendue));
    }
}

// Memory that runs out, wherever it does: under a limit on the address space
// set from a few hundred kilobytes below the smallest the engine's own code
// starts at, 4 KB more each time, every run either never gets past the
// loader (status 127), or ends cleanly (status 0), or says on stderr that
// memory ran out and ends with status 1; never std::terminate (status 134).
TEST(Memoire, EpuiseeFinProprement)
{
    if (SANITISE) GTEST_SKIP() << "the sanitizers reserve more address space than the limits tried";
    auto essai = [](rlim_t octets) {
        reglageMoteur r = enFichiers();
        r.avantExec = [octets] {
            const rlimit l{octets, octets};
            if (setrlimit(RLIMIT_AS, &l) != 0) _exit(124);
        };
        return lancerMoteur("new\nsd 2\ngo\nquit\n", 30s, r);
    };
    // 127 is the loader's status when it cannot map the libraries
    auto chargee = [](const sortieMoteur& m) { return m.code != 127; };
    constexpr rlim_t KO = 1024, PAS_LARGE = 256 * KO, PAS_FIN = 4 * KO;
    rlim_t debut = 0;
    for (rlim_t o = 2048 * KO; o <= 256 * 1024 * KO && debut == 0; o += PAS_LARGE)
        if (chargee(essai(o))) debut = o;
    ASSERT_NE(debut, 0u) << "the engine never started under a limit of up to 256 MB";
    int manque = 0, normales = 0;
    for (rlim_t o = debut - PAS_LARGE; o <= debut + 64 * KO; o += PAS_FIN) {
        SCOPED_TRACE(std::to_string(o / KO) + " KB");
        const sortieMoteur m = essai(o);
        if (!chargee(m)) continue;
        if (m.code == 1) {
            EXPECT_NE(m.erreurs.find("orvanelle: out of memory; stopping\n"), std::string::npos) << m.erreurs;
            ++manque;
        } else {
            EXPECT_EQ(m.code, 0) << m.erreurs;
            ++normales;
        }
        EXPECT_EQ(m.erreurs.find("terminate"), std::string::npos) << m.erreurs;
    }
    std::printf("[ memory   ] from %lu KB: %d runs out of memory, %d whole runs\n",
                static_cast<unsigned long>((debut - PAS_LARGE) / KO), manque, normales);
    EXPECT_GT(manque, 0) << "no limit made memory run out inside the engine";
}

}  // namespace
