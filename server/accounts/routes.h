#pragma once
#include "app/module.h"

namespace pelorin::server::accounts {

// Registers the accounts schema, the /v1/auth/ and /v1/admin/users routes, and
// provides AccountsService and the request Authenticator to other domains.
void install(Module& m);

// The domain's schema, also for tests that use a bare store.
void add_migrations(store::Store& store);

}  // namespace pelorin::server::accounts
