// The scripted front end with a program that ends at once: what starting and ending the
// machine costs, the baseline for whole-process timings of the real program.
#include "frontends/script/script_main.h"

int main(int argc, char** argv, char** envp) {
    return frontends::script::run_script_main(argc, argv, envp, [] { return 0; });
}
