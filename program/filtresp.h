#pragma once
// The program itself. Each front end's main installs a machine and calls it.

namespace filtresp {

int main();

}  // namespace filtresp
