// moteur.cpp: runs the real engine binary as a GUI does, through pipes, in a
// fresh temporary working directory, for transcript tests.
#include "moteur.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

std::string cheminMoteur() { return ORVANELLE_BINAIRE; }

std::string lireFichier(const std::string& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    if (!f) return "";
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

sessionMoteur::sessionMoteur(const std::string& dossier, std::function<void()> avantExec)
{
    if (dossier.empty()) {
        char modele[] = "/tmp/orvanelle-test-XXXXXX";
        if (mkdtemp(modele) == nullptr) throw std::runtime_error("mkdtemp");
        dossier_ = modele;
        dossierTemporaire_ = true;
    } else {
        dossier_ = dossier;
    }
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe");
    const std::string binaire = cheminMoteur();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (chdir(dossier_.c_str()) != 0) _exit(126);
        if (avantExec) avantExec();
        execl(binaire.c_str(), binaire.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    entree_ = in[1];
    sortieFd_ = out[0];
    erreursFd_ = err[0];
    signal(SIGPIPE, SIG_IGN);
}

sessionMoteur::~sessionMoteur()
{
    if (pid_ > 0 && code_ < 0) {
        kill(pid_, SIGKILL);
        int statut;
        waitpid(pid_, &statut, 0);
    }
    for (int fd : {entree_, sortieFd_, erreursFd_})
        if (fd >= 0) close(fd);
    if (dossierTemporaire_) {
        std::error_code ec;
        std::filesystem::remove_all(dossier_, ec);
    }
}

void sessionMoteur::envoyerBrut(const std::string& octets)
{
    std::size_t fait = 0;
    while (fait < octets.size() && entree_ >= 0) {
        ssize_t n = write(entree_, octets.data() + fait, octets.size() - fait);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        fait += static_cast<std::size_t>(n);
    }
}

void sessionMoteur::envoyer(const std::string& ligne) { envoyerBrut(ligne + "\n"); }

// Reads what the engine wrote within delai; false once both outputs are closed.
bool sessionMoteur::lireUnPeu(std::chrono::milliseconds delai)
{
    pollfd fds[2] = {{sortieFd_, POLLIN, 0}, {erreursFd_, POLLIN, 0}};
    int n = poll(fds, 2, static_cast<int>(delai.count()));
    if (n <= 0) return sortieFd_ >= 0 || erreursFd_ >= 0;
    char tampon[65536];
    for (int i = 0; i < 2; ++i) {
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
    auto fin = std::chrono::steady_clock::now() + delai;
    do {
        auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
        if (!lireUnPeu(std::max(reste, std::chrono::milliseconds(0)))) break;
    } while (std::chrono::steady_clock::now() < fin);
}

std::string sessionMoteur::attendreLigne(const std::string& prefixe, std::chrono::milliseconds delai)
{
    auto fin = std::chrono::steady_clock::now() + delai;
    for (;;) {
        std::size_t finLigne;
        while ((finLigne = sortie_.find('\n', lu_)) != std::string::npos) {
            std::string ligne = sortie_.substr(lu_, finLigne - lu_);
            lu_ = finLigne + 1;
            if (ligne.rfind(prefixe, 0) == 0) return ligne;
        }
        auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
        if (reste.count() <= 0) return "";
        if (!lireUnPeu(std::min(reste, std::chrono::milliseconds(50))) && sortieFd_ < 0) {
            if (sortie_.find('\n', lu_) == std::string::npos) return "";
        }
    }
}

int sessionMoteur::fermer(std::chrono::milliseconds delai)
{
    if (entree_ >= 0) {
        close(entree_);
        entree_ = -1;
    }
    auto fin = std::chrono::steady_clock::now() + delai;
    for (;;) {
        while (lireUnPeu(std::chrono::milliseconds(20))) {
            int statut;
            if (code_ < 0 && waitpid(pid_, &statut, WNOHANG) == pid_)
                code_ = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
            if (std::chrono::steady_clock::now() > fin) break;
        }
        if (code_ < 0) {
            int statut;
            auto maintenant = std::chrono::steady_clock::now();
            if (maintenant > fin) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &statut, 0);
                code_ = -2;
                return -1;
            }
            if (waitpid(pid_, &statut, WNOHANG) == pid_) {
                code_ = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
        }
        return code_;
    }
}

std::string sessionMoteur::journal() const { return lireFichier(dossier_ + "/orvanelle32.log"); }

sortieMoteur lancerMoteur(const std::string& entree, std::chrono::milliseconds delai)
{
    sessionMoteur s;
    s.envoyerBrut(entree);
    sortieMoteur r;
    r.code = s.fermer(delai);
    r.expire = r.code == -1;
    r.sortie = s.sortie();
    r.erreurs = s.erreurs();
    r.journal = s.journal();
    return r;
}
