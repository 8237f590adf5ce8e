#pragma once
// filtresp-printout's whole main, for the executable and for tests.

namespace frontends::printout {

inline constexpr int unreadable_status = 1;
inline constexpr int usage_status = 2;

int run_viewer(int argc, char** argv, char** envp);

}  // namespace frontends::printout
