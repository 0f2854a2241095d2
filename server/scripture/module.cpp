#include "scripture/module.h"

#include <iostream>

namespace pelorin::server::scripture {
namespace {

// A module name that matches nothing would only show as slides without text;
// say so at start, with what is installed.
void check_module(const Library& library, const std::string& name, const char* setting) {
  if (name.empty() || !library.find_module(name).empty()) return;
  std::cerr << "Bible module \"" << name << "\" (" << setting << ") is not installed; installed:";
  for (const auto& installed : library.module_names()) std::cerr << ' ' << installed;
  std::cerr << '\n';
}

}  // namespace

void install(Module& m) {
  const auto& s = m.settings;
  auto library = std::make_shared<Library>(s.sword_library);
  check_module(*library, s.scripture_en_module, "--scripture-en-module");
  check_module(*library, s.scripture_zh_module, "--scripture-zh-module");
  auto service =
      std::make_shared<ScriptureService>(*library, s.scripture_en_module, s.scripture_zh_module);
  m.registry.provide(library);
  m.registry.provide(service);
  add_routes(m.routes, *service);
}

}  // namespace pelorin::server::scripture
