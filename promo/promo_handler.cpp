/*
 * Builds store page addresses, seeds random generators and puts downloaded bytes on disk for the
 * promotion components. DownloadInto waits for the web request, passes a successful body to
 * StoreFile and reports the outcome through produce, once on either path. Failures are logged and
 * come back as an empty string or false.
 */
#include "promo/promo_handler.h"

namespace md::promo {

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Bytes are taken as unsigned so that those above 127 are valid for isalnum and index kHex
  // within 0 to 15; a space (0x20) becomes %20.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string StorePageUrl(std::string_view id) {
  std::string base = Config::GetString("store.web_base");
  if (base.empty()) {
    Log::Error("store: no store address is configured (store.web_base); the app page stays closed");
    return {};
  }
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/store/apps/details?id=" + PercentEncode(id);
}

std::mt19937 MakeRng() {
  if (Config::Has("promo.seed")) return std::mt19937(static_cast<uint32_t>(Config::GetInt("promo.seed", 1)));
  std::random_device device;
  return std::mt19937(device());
}

bool StoreFile(const std::filesystem::path& path, const std::string& bytes, std::string_view prefix) {
  std::error_code ec;
  // An error here is not logged, as the write that follows then fails and gives its own reason.
  std::filesystem::create_directories(path.parent_path(), ec);
  std::string why;
  if (WriteFileAtomically(path, bytes, &why)) return true;
  Log::Error("{}cannot write {}: {}", prefix, path.filename().string(), why);
  return false;
}

Routine DownloadInto(std::string url, std::filesystem::path path, WebLimits limits,
                     std::string prefix, bool log_address, Produce<bool> produce) {
  auto www = Web::Get(url, limits);
  co_await www;
  if (log_address) Log::Info("{}{}", prefix, url);
  if (!www->error().empty()) {
    Log::Error("{}WWW error: {}", prefix, www->error());
    produce(false);
    co_return;
  }
  produce(StoreFile(path, www->text(), prefix));
}

}  // namespace md::promo
