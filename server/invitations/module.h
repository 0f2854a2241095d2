#pragma once
#include "app/module.h"

namespace pelorin::server::uploads {
class BlobsService;
}

namespace pelorin::server::invitations {

// Section invitations and section attachments; installed after bulletins and
// uploads, whose services it writes through. Starts the Saturday mail round.
void install(Module& m);

// The domain's schema, also for tests that use a bare store.
void add_migrations(store::Store& store);

class InvitationsService;
// /v1/bulletins/{id}/sections/{sectionId}/… (staff) and
// /v1/bulletins/section-invite/{token}/… (invitees).
void add_routes(http::RouteTable& routes, InvitationsService& service,
                uploads::BlobsService& blobs);

}  // namespace pelorin::server::invitations
