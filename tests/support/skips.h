#pragma once
// When a skipped test is a failure, as the test programs' main decides it; the browser
// test's runner and tests/support/cannot_run.sh decide the same way. Run with CI=true (as
// CI services set it) or FILTRESP_NO_SKIPS=1 (make test, after make deps), every tool of
// the package list must be there.
#include <cstring>

namespace test_support {

// ci, no_skips: the values of CI and FILTRESP_NO_SKIPS, null when unset.
inline bool skips_fail(const char* ci, const char* no_skips) {
    return (ci != nullptr && std::strcmp(ci, "true") == 0) ||
           (no_skips != nullptr && std::strcmp(no_skips, "1") == 0);
}

}  // namespace test_support
