// The composition root: every domain of the service, installed in order. Each
// domain registers its migrations and its route table here.
#include "accounts/module.h"
#include "app/module.h"
#include "bulletins/module.h"
#include "events/module.h"
#include "invitations/module.h"
#include "jobs/module.h"
#include "media/module.h"
#include "rotation/module.h"
#include "scripture/module.h"
#include "templates/module.h"
#include "themes/module.h"
#include "uploads/module.h"
#include "worship/module.h"

namespace pelorin::server {

void install_domains(Module& m) {
  accounts::install(m);
  uploads::install(m);
  jobs::install(m);
  events::install(m);
  bulletins::install(m);
  templates::install(m);
  scripture::install(m);
  media::install(m);
  worship::install(m);
  invitations::install(m);
  themes::install(m);
  rotation::install(m);
}

}  // namespace pelorin::server
