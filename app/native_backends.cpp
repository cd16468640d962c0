/*
 * Wires the native build's store and HTTP client; the lambdas capture nothing, and each call hands
 * its caller a backend to own.
 */
#include "app/game.h"

#include "platform/curl/curl_http.h"
#include "platform/sqlite/sqlite_prefs.h"

namespace md {

GameBackends NativeBackends() {
  GameBackends b;
  b.open_prefs = [](const std::filesystem::path& dir) -> std::unique_ptr<PrefStore> {
    return SqlitePrefStore::Open(dir);
  };
  b.make_http = []() -> std::unique_ptr<HttpClient> { return std::make_unique<CurlHttpClient>(); };
  return b;
}

}  // namespace md
