#pragma once
// What --version reports, filled in at build time (cmake/build_info.cmake): the project's
// version from its one place, project(VERSION) in CMakeLists.txt, and the commit.

namespace frontends::common {

const char* project_version() noexcept;
const char* source_commit() noexcept;  // "unknown" outside a git checkout

}  // namespace frontends::common
