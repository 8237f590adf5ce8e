#include <cstdio>
#include <cstdlib>

#include "platform/machine.h"

namespace vpc {

namespace {

// The bus. The program calls gotoxy, line or fprintf as free functions, the way a PC
// program reaches its hardware at fixed addresses; they find the machine here. This is
// the platform's one mutable global: it names which Machine is plugged in, and holds
// none of the machine's state.
Machine* installed_machine = nullptr;

}  // namespace

MachineScope::MachineScope(Machine& machine) noexcept : previous_(installed_machine) {
    installed_machine = &machine;
}

MachineScope::~MachineScope() { installed_machine = previous_; }

// A call with no machine installed is a bug in the caller's set-up; it must stop loudly
// in every build, not only where assert is compiled in.
Machine& this_machine() noexcept {
    if (installed_machine == nullptr) {
        std::fputs("filtresp: a platform call came with no vpc::Machine installed (no MachineScope)\n",
                   stderr);
        std::abort();
    }
    return *installed_machine;
}

}  // namespace vpc
