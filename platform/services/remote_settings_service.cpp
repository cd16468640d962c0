/*
 * Fills the settings store in layers: a base document from a file or a fetch, then the inline
 * document over it. Start clears the store, loads the local file and, given an address and a
 * client, sends one request whose answer ends in OnFetched. Each base goes through ApplyBase,
 * which puts the overlay back every time.
 */
#include "platform/services/remote_settings_service.h"

#include "platform/log.h"
#include "platform/services/atomic_file.h"
#include "platform/services/http.h"

#include <nlohmann/json.hpp>

namespace md {

RemoteSettingsService::RemoteSettingsService(RemoteSettingsStore& store, std::filesystem::path data_dir,
                                             HttpClient* http)
    : store_(store), data_dir_(std::move(data_dir)), http_(http) {}

RemoteSettingsService::~RemoteSettingsService() {
  // The pending callback holds `this`, so the request must not outlive the service.
  if (fetching_ && http_) http_->Cancel(request_);
}

void RemoteSettingsService::ApplyBase(const std::string& document) {
  // Apply empties the store first, so the overlay has to follow it: base AdsAmount 1 with inline
  // AdsAmount 3 reads as 3.
  store_.Apply(document);
  if (inline_.empty()) return;
  // The QA document wins key by key over whatever the base gave.
  const auto j = nlohmann::json::parse(inline_, nullptr, false);
  for (const auto& [key, value] : j.items()) {
    if (value.is_string()) store_.SetString(key, value.get<std::string>());
    else if (value.is_boolean()) store_.SetInt(key, value.get<bool>() ? 1 : 0);
    else if (value.is_number_integer()) store_.SetInt(key, value.get<int>());
    else store_.SetString(key, value.dump());
  }
}

bool RemoteSettingsService::LoadDocumentFile(const std::filesystem::path& file, Source source) {
  std::string text;
  // A missing file is no error: nothing is logged, and the values and source stay as they were.
  if (!ReadWholeFile(file, text)) return false;
  std::string error;
  if (text.size() > kMaxDocumentBytes || !RemoteSettingsStore::Validate(text, &error)) {
    Log::Error("remote settings: {} is not a settings document ({}); not used", file.string(),
               text.size() > kMaxDocumentBytes ? "too large" : error);
    return false;
  }
  ApplyBase(text);
  source_ = source;
  Log::Info("remote settings: {} values from {}", store_.size(), file.filename().string());
  return true;
}

void RemoteSettingsService::Start(const RemoteSettingsOptions& options) {
  inline_.clear();
  if (!options.inline_document.empty()) {
    std::string error;
    if (RemoteSettingsStore::Validate(options.inline_document, &error)) {
      inline_ = options.inline_document;
    } else {
      Log::Error("remote settings: remote_settings.document is not a settings document ({})", error);
    }
  }
  // Drops values from before and lays down the inline ones, which then hold even if no file loads.
  // inline_ must be set by now.
  ApplyBase("{}");
  if (options.url.empty()) {
    LoadDocumentFile(data_dir_ / kFileName, Source::kFile);
    return;
  }
  LoadDocumentFile(data_dir_ / kCacheName, Source::kCache);
  if (!http_) {
    Log::Warn("remote settings: no HTTP client in this run; the cached values stay");
    return;
  }
  HttpRequest req;
  req.url = options.url;
  req.timeout_seconds = options.timeout_seconds;
  req.max_response_bytes = kMaxDocumentBytes;
  req.headers = {"Accept: application/json"};
  // Set before Send, so that a callback run inside Send would not have its false overwritten.
  fetching_ = true;
  request_ = http_->Send(std::move(req), [this](const HttpResponse& r) {
    fetching_ = false;
    if (!r.ok) return OnFetched({}, r.error);
    if (!r.Success()) return OnFetched({}, "status " + std::to_string(r.status));
    OnFetched(r.body, {});
  });
}

void RemoteSettingsService::OnFetched(const std::string& body, const std::string& error) {
  fetch_error_ = error;
  // Validate writes its reason into fetch_error_ only on failure, so an empty string afterwards
  // means success. An empty body is not valid JSON and fails here too.
  if (error.empty() && !RemoteSettingsStore::Validate(body, &fetch_error_)) {
    fetch_error_ = "the answer is not a settings document: " + fetch_error_;
  }
  fetch_ok_ = fetch_error_.empty();
  if (!fetch_ok_) {
    Log::Warn("remote settings: fetch failed ({}); keeping the {} values", fetch_error_,
              source_ == Source::kCache ? "cached" : "built-in");
    return;
  }
  ApplyBase(body);
  source_ = Source::kFetched;
  std::string write_error;
  // The raw body is cached, not the store, which keeps inline values out of the file. A failed
  // write leaves the fetched values in use for this run.
  if (!WriteFileAtomically(data_dir_ / kCacheName, body, &write_error)) {
    Log::Warn("remote settings: cannot keep the fetched copy: {}", write_error);
  }
  Log::Info("remote settings: {} values fetched", store_.size());
}

}  // namespace md
