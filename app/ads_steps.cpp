// Automation steps for the ads and player services (see README "Automation scenarios"):
//   {"ad_fill": 0}                      every network's fill rate (0..1); what they hold is
//   {"ad_fill": 0.5, "network": 2}      dropped and loaded again under the new fill
//   {"ad_finish": true}                 the full-screen ad runs to its end and closes (a video
//                                       reports its reward); fails when none is showing
//   {"ad_close": true}                  the player closes the ad now (a video closed before its
//                                       end pays nothing)
//   {"ad_showing": {"network": 0, "format": "rewarded"}} / {"ad_showing": false}
//   {"ad_counters": {"MainMenu_Ads": 1}}   the placement counters (all of them in the message)
//   {"ad_asked": [3, 2, 1, 0]}          the networks the last run asked, in order
//   {"remote_setting": {"AdsAmount": 1}}   changes remote settings of this run
//   {"log_contains": "No Ad", "count": 1}  console lines equal to the text (count: exactly)
//   {"audio": {"suspended": true, "paused": false}}  the game's sound: held by a full-screen ad,
//                                       and the listener's pause as the game set it
//   {"analytics": "MissionComplete_Score:3Mission Status: Successfull"}  an event in the data
//   {"analytics": {"starts_with": "MissionStarted_MissionNumber:3"}, "count": 1}   folder's file

#include "app/runner.h"

#include "platform/ads/ad_network.h"
#include "platform/audio/mixer.h"
#include "platform/log.h"
#include "platform/services/analytics.h"
#include "platform/services/remote_settings.h"
#include "services/AdsLoader.h"

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace md {
namespace {

using Json = nlohmann::json;

StepResult AdFill(Runner& r, const Json& step) {
  const Json& v = step["ad_fill"];
  if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1) {
    return {false, "ad_fill takes a fill rate from 0 to 1"};
  }
  int first = 0, last = ads::AdPlatform::kNetworkCount - 1;
  if (step.contains("network")) {
    if (!step["network"].is_number_integer() || step["network"].get<int>() < first ||
        step["network"].get<int>() > last) {
      return {false, "network must be 0, 1, 2 or 3"};
    }
    first = last = step["network"].get<int>();
  }
  for (int n = first; n <= last; ++n) {
    ads::AdNetwork& net = ads::AdPlatform::Network(r.game().runtime(), n);
    net.settings().fill = v.get<double>();
    net.Reload();
  }
  return {true, "fill " + v.dump() + (first == last ? " on network " + std::to_string(first) : " on every network")};
}

std::string Describe(const ads::ShowingAd& s) {
  return "network " + std::to_string(s.network) + " " + std::string(ads::FormatName(s.format));
}

StepResult AdFinish(Runner& r, const Json&) {
  const auto showing = ads::AdPlatform::Showing();
  if (!showing) return {false, "no ad is showing"};
  ads::AdPlatform::FinishShowingAd();
  r.AdvanceFrame();
  return {true, "finished the " + Describe(*showing)};
}

StepResult AdClose(Runner& r, const Json&) {
  const auto showing = ads::AdPlatform::Showing();
  if (!showing) return {false, "no ad is showing"};
  ads::AdPlatform::CloseShowingAd();
  r.AdvanceFrame();
  return {true, "closed the " + Describe(*showing) + (showing->completed ? " after its end" : " early")};
}

StepResult AdShowing(Runner&, const Json& step) {
  const Json& want = step["ad_showing"];
  const auto showing = ads::AdPlatform::Showing();
  if (want.is_boolean()) {
    if (want.get<bool>() == showing.has_value()) {
      return {true, showing ? "showing the " + Describe(*showing) : "no ad showing"};
    }
    return {false, showing ? "showing the " + Describe(*showing) : "no ad is showing"};
  }
  if (!want.is_object()) return {false, "ad_showing takes true, false or {\"network\": n, \"format\": ...}"};
  if (!showing) return {false, "no ad is showing"};
  if (want.contains("network") && want["network"] != showing->network) {
    return {false, "showing the " + Describe(*showing)};
  }
  if (want.contains("format")) {
    const std::string f = want["format"].is_string() ? want["format"].get<std::string>() : "";
    const bool rewarded = f == "rewarded";
    if (!rewarded && f != "interstitial") return {false, "format is \"interstitial\" or \"rewarded\""};
    if (rewarded != (showing->format == ads::AdFormat::kRewarded)) {
      return {false, "showing the " + Describe(*showing)};
    }
  }
  return {true, "showing the " + Describe(*showing)};
}

AdsLoader* Hub(std::string* why) {
  if (!AdsLoader::instance) *why = "no AdsLoader in this run";
  return AdsLoader::instance;
}

StepResult AdCounters(Runner&, const Json& step) {
  std::string why;
  AdsLoader* a = Hub(&why);
  if (!a) return {false, why};
  const std::map<std::string, int> counters{
      {"MainMenu_Ads", a->MainMenu_Ads_Counter},         {"PauseMenuAds", a->PauseMenuAds_Counter},
      {"Pause_RestartAds", a->Pause_RestartAds_Counter}, {"Pause_HomeAds", a->Pause_HomeAds_Counter},
      {"GameOver_HomeAds", a->GameOver_HomeAds_Counter}, {"GameOver_NextAds", a->GameOver_NextAds_Counter},
      {"GameOver_RestartAds", a->GameOver_RestartAds_Counter}, {"Rewarded", a->FreeCash_Counter}};
  const Json all = counters;
  const Json& want = step["ad_counters"];
  if (want.is_object()) {
    for (const auto& [name, value] : want.items()) {
      auto it = counters.find(name);
      if (it == counters.end()) return {false, "no placement \"" + name + "\""};
      if (value != it->second) return {false, "counters are " + all.dump()};
    }
  } else if (!want.is_boolean()) {
    return {false, "ad_counters takes true or {placement: counter}"};
  }
  return {true, "counters " + all.dump()};
}

StepResult AdAsked(Runner&, const Json& step) {
  std::string why;
  AdsLoader* a = Hub(&why);
  if (!a) return {false, why};
  const Json asked = a->lastRunAsked;
  if (asked != step["ad_asked"]) return {false, "the last run asked " + asked.dump()};
  return {true, "the last run asked " + asked.dump()};
}

StepResult RemoteSetting(Runner&, const Json& step) {
  const Json& values = step["remote_setting"];
  if (!values.is_object()) return {false, "remote_setting takes {key: value}"};
  for (const auto& [key, value] : values.items()) {
    if (value.is_string()) RemoteSettings::Store().SetString(key, value.get<std::string>());
    else if (value.is_number_integer()) RemoteSettings::Store().SetInt(key, value.get<int>());
    else if (value.is_boolean()) RemoteSettings::Store().SetInt(key, value.get<bool>() ? 1 : 0);
    else return {false, "\"" + key + "\" must be a string, a whole number or a boolean"};
  }
  return {true, "remote settings " + values.dump()};
}

StepResult LogContains(Runner& r, const Json& step) {
  if (!step["log_contains"].is_string()) return {false, "log_contains takes a line of text"};
  const std::string text = step["log_contains"].get<std::string>();
  int n = 0;
  // Every run of the game in this script ("restart" begins a new one).
  for (const auto& records : {r.game().earlier_runs_log().Records(), Log::Journal()}) {
    for (const auto& rec : records) n += rec.text == text ? 1 : 0;
  }
  if (step.contains("count")) {
    if (!step["count"].is_number_integer()) return {false, "count must be a whole number"};
    if (n != step["count"].get<int>()) {
      return {false, "\"" + text + "\" logged " + std::to_string(n) + " times"};
    }
  } else if (n == 0) {
    return {false, "\"" + text + "\" was not logged"};
  }
  return {true, "\"" + text + "\" logged " + std::to_string(n) + " times"};
}

StepResult AudioState(Runner&, const Json& step) {
  const Json& want = step["audio"];
  if (!want.is_object() || want.empty()) return {false, "audio takes {\"suspended\": bool, \"paused\": bool}"};
  const Json now{{"suspended", Audio::Mixer().Suspended()}, {"paused", AudioListener::pause()}};
  for (const auto& [name, value] : want.items()) {
    if (!now.contains(name) || !value.is_boolean()) {
      return {false, "audio checks \"suspended\" and \"paused\", each true or false"};
    }
    if (value != now[name]) return {false, "audio is " + now.dump()};
  }
  return {true, "audio is " + now.dump()};
}

// The events of this run's data folder, oldest first. Lines that are not the service's JSON
// objects are skipped: the file is the game's record, not ours to judge here.
std::vector<std::string> AnalyticsEvents(Runner& r) {
  std::vector<std::string> events;
  std::ifstream in(r.game().data_dir() / FileAnalytics::kFileName);
  for (std::string line; std::getline(in, line);) {
    const Json j = Json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("event") && j["event"].is_string()) events.push_back(j["event"]);
  }
  return events;
}

StepResult AnalyticsEvent(Runner& r, const Json& step) {
  const Json& want = step["analytics"];
  std::string text;
  bool prefix = false;
  if (want.is_string()) {
    text = want.get<std::string>();
  } else if (want.is_object() && want.size() == 1 && want.contains("starts_with") && want["starts_with"].is_string()) {
    text = want["starts_with"].get<std::string>();
    prefix = true;
  } else {
    return {false, "analytics takes an event text or {\"starts_with\": text}"};
  }
  if (step.contains("count") && !step["count"].is_number_integer()) return {false, "count must be a whole number"};
  const std::vector<std::string> events = AnalyticsEvents(r);
  int n = 0;
  for (const std::string& e : events) n += (prefix ? e.rfind(text, 0) == 0 : e == text) ? 1 : 0;
  const bool ok = step.contains("count") ? n == step["count"].get<int>() : n > 0;
  const std::string what = "\"" + text + "\"" + (prefix ? "..." : "") + " recorded " + std::to_string(n) + " times";
  if (ok) return {true, what};
  const std::string last = events.empty() ? "none" : "\"" + events.back() + "\"";
  return {false, what + " (" + std::to_string(events.size()) + " events, the last " + last + ")"};
}

[[maybe_unused]] const bool registered = [] {
  Runner::AddStep("ad_fill", AdFill);
  Runner::AddStep("ad_finish", AdFinish);
  Runner::AddStep("ad_close", AdClose);
  Runner::AddStep("ad_showing", AdShowing);
  Runner::AddStep("ad_counters", AdCounters);
  Runner::AddStep("ad_asked", AdAsked);
  Runner::AddStep("remote_setting", RemoteSetting);
  Runner::AddStep("log_contains", LogContains);
  Runner::AddStep("audio", AudioState);
  Runner::AddStep("analytics", AnalyticsEvent);
  return true;
}();

}  // namespace
}  // namespace md
