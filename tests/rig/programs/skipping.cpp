// A test program with two skips, for the rig's own test: one for want of a tool, and one
// that the test programs' main allows everywhere.
#include <gtest/gtest.h>

TEST(Skipping, ForWantOfATool) { GTEST_SKIP() << "sometool is not installed"; }

TEST(Skipping, OneThatIsAllowed) { GTEST_SKIP() << "the write system call's number is x86-64's"; }

TEST(Skipping, NotAtAll) { SUCCEED(); }
