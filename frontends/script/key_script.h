#pragma once
// Key scripts are every front end's type-ahead syntax now; the scripted front end keeps
// its names for them.
#include "frontends/common/key_script.h"

namespace script {

using frontend_common::Key;
using frontend_common::KeyScriptResult;
using frontend_common::parse_key_script;

}  // namespace script
