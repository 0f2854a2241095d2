#pragma once
// A store on a temporary SQLite file for unit tests; removed afterwards.
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "store/store.h"

namespace pelorin::server::test {

class UnitStore {
 public:
  explicit UnitStore(const std::function<void(store::Store&)>& add_migrations) {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("pelorin-unit-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    store_ = std::make_unique<store::Store>("sqlite:" + (dir_ / "t.db").string(), 4);
    add_migrations(*store_);
    store_->migrate();
  }
  ~UnitStore() {
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  store::Store& store() { return *store_; }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<store::Store> store_;
};

}  // namespace pelorin::server::test
