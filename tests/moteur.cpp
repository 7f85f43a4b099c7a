// moteur.cpp: the one driver of the real engine binary in the tests: child
// process, pipes or output files, temporary directories, paced input.
#include "moteur.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using horloge = std::chrono::steady_clock;

namespace {

// The environment variable nom, or defaut when it is not set.
std::string lireEnvironnement(const char* nom, const char* defaut)
{
    // Only an unset variable gives defaut; one set to an empty text counts as set and returns "".
    const char* valeur = std::getenv(nom);
    return valeur != nullptr ? valeur : defaut;
}

}  // namespace

std::string cheminMoteur() { return lireEnvironnement("ORVANELLE_MOTEUR", ORVANELLE_BINAIRE); }

// An empty result means no launcher: the constructor then puts the binary first on the command
// line.
std::string lanceurMoteur() { return lireEnvironnement("ORVANELLE_LANCEUR", ORVANELLE_LANCEUR); }

std::string lireFichier(const std::string& chemin)
{
    // A file that cannot be opened reads as "", just like an empty one; binary mode keeps the
    // bytes as they are.
    std::ifstream f(chemin, std::ios::binary);
    if (!f) return "";
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

dossierTemporaire::dossierTemporaire()
{
    // mkdtemp writes the final name over the X's, so this must be a writable array. On failure
    // chemin stays empty, which the session's constructor tests.
    char modele[] = "/tmp/orvanelle-test-XXXXXX";
    if (mkdtemp(modele) != nullptr) chemin = modele;
}

dossierTemporaire::~dossierTemporaire()
{
    if (chemin.empty()) return;
    // The error_code overloads keep this destructor from throwing. The owner's rights come back
    // first, since a directory that lost them could not be listed or emptied.
    std::error_code ec;
    std::filesystem::permissions(chemin, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(chemin, ec);
}

reglageMoteur enFichiers(const std::string& dossier) { return reglageMoteur{dossier, true, {}, {}}; }

sessionMoteur::sessionMoteur(const std::string& dossier, std::function<void()> avantExec)
    : sessionMoteur(reglageMoteur{dossier, false, std::move(avantExec), {}})
{
}

sessionMoteur::sessionMoteur(const reglageMoteur& reglage) : fichiers_(reglage.sortiesEnFichiers)
{
    if (reglage.dossier.empty()) {
        travail_ = std::make_unique<dossierTemporaire>();
        if (travail_->chemin.empty()) throw std::runtime_error("mkdtemp");
        dossier_ = travail_->chemin;
    } else {
        dossier_ = reglage.dossier;
    }
    // [0] the end this process reads, [1] the end the engine writes
    int in[2], out[2], err[2];
    // O_CLOEXEC drops the engine's inherited copies at exec, while the dup2 copies on 0, 1 and 2
    // stay. If the engine kept the write end of its own input, closing entree_ would never show it
    // an end of input.
    if (pipe2(in, O_CLOEXEC)) throw std::runtime_error("pipe");
    if (fichiers_) {
        flux_ = std::make_unique<dossierTemporaire>();
        if (flux_->chemin.empty()) throw std::runtime_error("mkdtemp");
        const std::string fSortie = flux_->chemin + "/sortie", fErreurs = flux_->chemin + "/erreurs";
        // The writing ends come first because they create the files. Opening each file again for
        // reading gives that descriptor its own offset, so reading never moves the place where the
        // engine writes.
        out[1] = open(fSortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        err[1] = open(fErreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        out[0] = open(fSortie.c_str(), O_RDONLY | O_CLOEXEC);
        err[0] = open(fErreurs.c_str(), O_RDONLY | O_CLOEXEC);
        if (out[0] < 0 || out[1] < 0 || err[0] < 0 || err[1] < 0) throw std::runtime_error("output files");
    } else if (pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
        throw std::runtime_error("pipe");
    }
    // the command line: [launcher] binary arguments..., made before the fork
    const std::string lanceur = lanceurMoteur();
    std::vector<std::string> mots;
    if (!lanceur.empty()) mots.push_back(lanceur);
    mots.push_back(cheminMoteur());
    mots.insert(mots.end(), reglage.arguments.begin(), reglage.arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of mots, so mots must not change from here until the exec.
    for (std::string& m : mots) argv.push_back(m.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        // From here to the exec this is the child. It leaves with _exit, which skips the exit
        // handlers and stdio buffers copied from the test process; 126 reports a failed chdir and
        // 127 a failed exec. avantExec runs with the streams and the working directory already in
        // place.
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (chdir(dossier_.c_str()) != 0) _exit(126);
        if (reglage.avantExec) reglage.avantExec();
        execvp(argv[0], argv.data());  // a launcher is looked up on the PATH
        _exit(127);
    }
    // The parent gives up the engine's ends: while it held a write end, reading that pipe would
    // never reach its end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    entree_ = in[1];
    sortieFd_ = out[0];
    erreursFd_ = err[0];
    // Writing to an engine that has gone then fails with an error, which envoyerBrut returns as
    // false, instead of killing the test process.
    signal(SIGPIPE, SIG_IGN);
}

sessionMoteur::~sessionMoteur()
{
    // A reaped child is not signalled, as its pid may by then belong to another process.
    if (pid_ > 0 && !recolte_) {
        kill(pid_, SIGKILL);
        recolter(true);
    }
    for (int fd : {entree_, sortieFd_, erreursFd_})
        if (fd >= 0) close(fd);
}

bool sessionMoteur::envoyerBrut(const std::string& octets)
{
    std::size_t fait = 0;
    while (fait < octets.size() && entree_ >= 0) {
        // write may take only part of the bytes, so the loop goes on from fait until all are sent.
        ssize_t n = write(entree_, octets.data() + fait, octets.size() - fait);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        fait += static_cast<std::size_t>(n);
    }
    return entree_ >= 0;
}

bool sessionMoteur::envoyer(const std::string& ligne) { return envoyerBrut(ligne + "\n"); }

// Reaps the child if it has exited (waiting for that when attendre); true
// once it is reaped.
bool sessionMoteur::recolter(bool attendre)
{
    int statut;
    // With WNOHANG, waitpid returns 0 while the child runs, which leaves recolte_ false. Once it
    // is true, no second wait is made.
    if (!recolte_ && waitpid(pid_, &statut, attendre ? 0 : WNOHANG) == pid_) {
        recolte_ = true;
        // A death by signal is coded as shells do: SIGKILL, signal 9, gives 137.
        code_ = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
    }
    return recolte_;
}

// Reads what the engine wrote within delai; false once its output has ended:
// both pipes closed, or the engine reaped and its output files read to the end.
bool sessionMoteur::lireUnPeu(std::chrono::milliseconds delai)
{
    char tampon[65536];
    if (fichiers_) {
        const bool fini = recolter(false);  // before reading: what it wrote before exiting is then read
        bool neuf = false;
        // At the current end of a regular file read returns 0 without waiting, and a later call
        // picks up what was added since.
        for (auto [fd, texte] : {std::pair{sortieFd_, &sortie_}, std::pair{erreursFd_, &erreurs_}})
            for (ssize_t lus; (lus = read(fd, tampon, sizeof tampon)) > 0; neuf = true)
                texte->append(tampon, static_cast<std::size_t>(lus));
        if (fini) return false;
        if (!neuf) std::this_thread::sleep_for(std::min(delai, std::chrono::milliseconds(5)));
        return true;
    }
    // poll skips a negative descriptor, so a stream already closed can keep its place in the
    // array.
    pollfd fds[2] = {{sortieFd_, POLLIN, 0}, {erreursFd_, POLLIN, 0}};
    int n = poll(fds, 2, static_cast<int>(delai.count()));
    if (n <= 0) return sortieFd_ >= 0 || erreursFd_ >= 0;
    for (int i = 0; i < 2; ++i) {
        // A hang-up or an error also leads to a read, whose result of 0 or failure closes the
        // stream below.
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t lus = read(fds[i].fd, tampon, sizeof tampon);
        if (lus > 0) {
            (i == 0 ? sortie_ : erreurs_).append(tampon, static_cast<std::size_t>(lus));
        } else if (lus == 0 || errno != EINTR) {
            close(fds[i].fd);
            (i == 0 ? sortieFd_ : erreursFd_) = -1;
        }
    }
    return sortieFd_ >= 0 || erreursFd_ >= 0;
}

void sessionMoteur::lireDisponible(std::chrono::milliseconds delai)
{
    auto fin = horloge::now() + delai;
    do {
        auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - horloge::now());
        // The bound at 0 matters on pipes: a negative timeout would make poll wait without limit.
        if (!lireUnPeu(std::max(reste, std::chrono::milliseconds(0)))) break;
    } while (horloge::now() < fin);
}

std::string sessionMoteur::attendreLigne(const std::string& prefixe, std::chrono::milliseconds delai)
{
    auto fin = horloge::now() + delai;
    for (;;) {
        std::size_t finLigne;
        // Lines passed over are consumed too: later waits start at lu_, though sortie_ keeps the
        // whole text. With "a\npong 1\n" and the prefix "pong", "a" moves lu_ to 2, then "pong 1"
        // is returned and lu_ is 9.
        while ((finLigne = sortie_.find('\n', lu_)) != std::string::npos) {
            std::string ligne = sortie_.substr(lu_, finLigne - lu_);
            lu_ = finLigne + 1;
            if (ligne.rfind(prefixe, 0) == 0) return ligne;
        }
        auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - horloge::now());
        if (reste.count() <= 0) return "";
        // The last read may bring lines and report the end at once, so the wait gives up only when
        // no whole line is left.
        if (!lireUnPeu(std::min(reste, std::chrono::milliseconds(50))) && sortie_.find('\n', lu_) == std::string::npos)
            return "";
    }
}

int sessionMoteur::fermer(std::chrono::milliseconds delai)
{
    if (entree_ >= 0) {
        // The engine sees this as the end of its input. Its output is then read while it finishes,
        // since a full pipe would block it before it could exit.
        close(entree_);
        entree_ = -1;
    }
    const auto fin = horloge::now() + delai;
    while (lireUnPeu(20ms) && horloge::now() <= fin) {
    }
    while (!recolter(false)) {
        if (horloge::now() > fin) {
            kill(pid_, SIGKILL);
            recolter(true);
            // Replaces the 137 that recolter has just stored. Exit statuses are never negative, so
            // finir can take -1 as the sign of an expired delay.
            code_ = -1;
            lireUnPeu(0ms);  // what it wrote before it was killed
            return -1;
        }
        std::this_thread::sleep_for(5ms);
    }
    return code_;
}

std::string sessionMoteur::journal() const { return lireFichier(dossier_ + "/orvanelle32.log"); }

namespace {

// Closes the session's input, waits for the engine to end (killing it after
// delai) and gathers what the run left behind, timed from debut.
sortieMoteur finir(sessionMoteur& s, horloge::time_point debut, std::chrono::milliseconds delai)
{
    sortieMoteur r;
    r.code = s.fermer(delai);
    r.expire = r.code == -1;
    r.secondes = std::chrono::duration<double>(horloge::now() - debut).count();
    r.sortie = s.sortie();
    r.erreurs = s.erreurs();
    // Read after fermer, when the engine has ended and writes no more to its log.
    r.journal = s.journal();
    return r;
}

}  // namespace

sortieMoteur lancerMoteur(const std::string& entree, std::chrono::milliseconds delai, const reglageMoteur& reglage)
{
    sessionMoteur s(reglage);
    const auto debut = horloge::now();
    // The result is not needed: if the engine quits early, its code and output are still gathered.
    s.envoyerBrut(entree);
    return finir(s, debut, delai);
}

sortieMoteur lancerMoteur(const std::vector<ligneRythmee>& lignes, std::chrono::milliseconds delai,
                          const reglageMoteur& reglage)
{
    sessionMoteur s(reglage);
    const auto debut = horloge::now();
    const auto fin = debut + delai;
    for (const ligneRythmee& l : lignes) {
        if (l.pause.count() > 0) s.lireDisponible(l.pause);  // a pipe never fills while the test pauses
        if (horloge::now() > fin || !s.envoyer(l.ligne)) break;
    }
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - horloge::now());
    // When the delay is used up, 0 still lets fermer read once and reap an engine that has already
    // exited.
    return finir(s, debut, std::max(reste, std::chrono::milliseconds(0)));
}

std::string lireTableau(sessionMoteur& s)
{
    std::string t = s.attendreLigne("** @== A B C D E F G H ==@", std::chrono::seconds(20));
    if (t.empty()) return "";
    t += '\n';
    // A dump has 16 lines, the first already read. Taking all of them also consumes the lower
    // border, whose text equals the first line's and would otherwise pass for the start of the
    // next dump.
    for (int i = 1; i < 16; ++i) t += s.attendreLigne("** ", std::chrono::seconds(5)) + '\n';
    return t;
}

bool synchroniserSession(sessionMoteur& s, int n)
{
    const std::string pong = "pong " + std::to_string(n);
    s.envoyer("ping " + std::to_string(n));
    // Output before the pong is skipped. The prefix alone would accept "pong 12" for n = 1, hence
    // the comparison of the whole line.
    return s.attendreLigne(pong, std::chrono::seconds(30)) == pong;
}
