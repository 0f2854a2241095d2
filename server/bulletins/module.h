#pragma once
#include "app/module.h"

namespace pelorin::server::bulletins {

// Registers the bulletin schema and routes, and provides BulletinService to
// the domains installed after it (worship playlists, theme options,
// invitations write through it so their changes are stamped and streamed).
void install(Module& m);

}  // namespace pelorin::server::bulletins
