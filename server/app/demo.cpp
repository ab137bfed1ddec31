#include "app/demo.hpp"

#include <spdlog/spdlog.h>

namespace kovanta {

void seed_demo(db::UnitOfWork&) {
    // The demonstration data set is not part of this build yet; say so instead of starting empty
    // without a word.
    spdlog::warn("デモデータはこのビルドにまだ含まれていません（SEED_DEMO を無視します）");
}

}  // namespace kovanta
