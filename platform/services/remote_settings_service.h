#pragma once
// Where the remote settings come from, once, at start:
//   - without an address: the file remote_settings.json in the data folder, if there is one;
//   - with an address (configuration "remote_settings.url"): the last good copy fetched earlier
//     (remote_settings.cache.json in the data folder) at once, then a fresh fetch over HTTP. A
//     fetched document that is a valid settings object replaces the values and becomes the new
//     cached copy (written whole, never half); anything else is logged and the old values stay.
//   - "remote_settings.document" (an inline JSON document, for QA) is laid over whichever of
//     those gave the values, key by key, and stays on top when a fetch arrives.
// Readers see the values present when they read: the ad scheduler reads "AdsSequence" once at
// its start, so a fetch that lands later shows there at the next launch (through the cache);
// banners read "AdsAmount" at every call.

#include "platform/services/remote_settings.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace md {

class HttpClient;

struct RemoteSettingsOptions {
  std::string url;
  std::string inline_document;
  double timeout_seconds = 10.0;
};

class RemoteSettingsService {
 public:
  static constexpr std::string_view kFileName = "remote_settings.json";
  static constexpr std::string_view kCacheName = "remote_settings.cache.json";
  static constexpr size_t kMaxDocumentBytes = 64 * 1024;

  enum class Source { kNone, kFile, kCache, kFetched };

  RemoteSettingsService(RemoteSettingsStore& store, std::filesystem::path data_dir, HttpClient* http);
  ~RemoteSettingsService();
  RemoteSettingsService(const RemoteSettingsService&) = delete;
  RemoteSettingsService& operator=(const RemoteSettingsService&) = delete;

  void Start(const RemoteSettingsOptions& options);
  bool fetching() const { return fetching_; }
  Source source() const { return source_; }
  // How the last fetch ended ("" while none has).
  const std::string& last_fetch_error() const { return fetch_error_; }
  bool last_fetch_ok() const { return fetch_ok_; }

 private:
  bool LoadDocumentFile(const std::filesystem::path& file, Source source);
  void ApplyBase(const std::string& document);
  void OnFetched(const std::string& body, const std::string& error);

  RemoteSettingsStore& store_;
  std::filesystem::path data_dir_;
  HttpClient* http_;
  std::string inline_;
  Source source_ = Source::kNone;
  bool fetching_ = false;
  bool fetch_ok_ = false;
  std::string fetch_error_;
  uint64_t request_ = 0;
};

}  // namespace md
