// The composition root: every domain of the service, installed in order. Each
// domain registers its migrations and its route table here.
#include "accounts/routes.h"
#include "app/module.h"
#include "uploads/routes.h"

// Bulletins and live events are built in their own folders; they join the
// service as soon as their module headers exist.
#if __has_include("events/module.h")
#include "events/module.h"
#define PELORIN_HAS_EVENTS 1
#endif
#if __has_include("bulletins/module.h")
#include "bulletins/module.h"
#define PELORIN_HAS_BULLETINS 1
#endif

namespace pelorin::server {

void install_domains(Module& m) {
  accounts::install(m);
  uploads::install(m);
#ifdef PELORIN_HAS_EVENTS
  events::install(m);
#endif
#ifdef PELORIN_HAS_BULLETINS
  bulletins::install(m);
#endif
}

}  // namespace pelorin::server
