#pragma once
#include "app/module.h"

namespace pelorin::server::accounts {

// Registers the accounts schema and routes, and provides AccountsService and
// the request Authenticator to other domains.
void install(Module& m);

// The domain's schema, also for tests that use a bare store.
void add_migrations(store::Store& store);

class AccountsService;
// /v1/auth/ (registration, sign-in, renewal, password reset) and /v1/admin/users.
void add_routes(http::RouteTable& routes, AccountsService& service);

}  // namespace pelorin::server::accounts
