#pragma once
// Key scripts are every front end's type-ahead syntax now; the scripted front end keeps
// its names for them.
#include "frontends/common/key_script.h"

namespace frontends::script {

using frontends::common::Key;
using frontends::common::KeyScriptResult;
using frontends::common::parse_key_script;

}  // namespace frontends::script
