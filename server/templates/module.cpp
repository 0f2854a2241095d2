#include "templates/module.h"

#include <iostream>

namespace pelorin::server::templates {

void install(Module& m) {
  auto files = std::make_shared<TemplateFiles>(m.settings.assets_dir);
  // A missing template fails every deck; say so at start, not at first use.
  if (!files->deck())
    std::cerr << "template deck not found: " << (files->dir() / "template.pptx").string()
              << " (see --assets)\n";
  m.registry.provide(files);
  add_routes(m.routes, *files);
}

}  // namespace pelorin::server::templates
