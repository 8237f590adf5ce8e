// Loaded into the program under test (LD_PRELOAD): the first time every signal is to be
// blocked, which only the terminal's restore does, a SIGQUIT arrives just before, as one
// from outside can at any moment.
#include <dlfcn.h>
#include <signal.h>

extern "C" int sigprocmask(int how, const sigset_t* set, sigset_t* old) {
    using Real = int (*)(int, const sigset_t*, sigset_t*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "sigprocmask"));
    static bool sent = false;
    if (!sent && how == SIG_BLOCK && set != nullptr && sigismember(set, SIGQUIT) == 1 &&
        sigismember(set, SIGUSR2) == 1 && sigismember(set, SIGWINCH) == 1) {
        sent = true;
        raise(SIGQUIT);
    }
    return real(how, set, old);
}
