#include "uploads/routes.h"

namespace pelorin::server::uploads {

void install(Module&) {}

}  // namespace pelorin::server::uploads
