#pragma once
// Where the window's printouts go when it was started from the desktop entry: no terminal
// shows a line, and the launcher's folder may be / or not writable, so prn.pcl there
// would be lost or never found. A PDF in the user's documents folder instead, the
// document growing a page a printout, unless FILTRESP_PRINTER says otherwise. Decisions
// only: the environment and the user-dirs file's text come in as arguments.
#include <optional>
#include <string>
#include <string_view>

#include "platform/settings.h"

namespace frontends::window {

// The user-dirs file xdg-user-dir reads: $XDG_CONFIG_HOME/user-dirs.dirs, else
// $HOME/.config/user-dirs.dirs. Empty without either variable.
std::string user_dirs_file(const vpc::Environment& environment);

// The documents folder as `xdg-user-dir DOCUMENTS` answers: XDG_DOCUMENTS_DIR from the
// user-dirs file's text ("$HOME/Documents" or an absolute path), else the home folder.
// Empty when neither is known.
std::string documents_folder(const vpc::Environment& environment, std::string_view user_dirs);

// The printer for a run from the desktop: the PDF filtresp-printouts.pdf in folder, and
// printouts that cannot be delivered kept beside it. The setting as it was when the user
// named one in FILTRESP_PRINTER, or when folder is empty.
vpc::PrinterSetting desktop_printer(const vpc::PrinterSetting& setting, const std::string& folder);

}  // namespace frontends::window
