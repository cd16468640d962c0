// md_time_service: the web time service on 127.0.0.1, for playing and testing the daily-reward
// calendar without the internet (see time_service.h for the answer and the control requests).
//
//   md_time_service                      a free port; prints the address, serves until Ctrl+C
//   md_time_service --port 8780 --time 2026-12-25T10:00:00Z --fail 2 --delay 1.5
//   md_time_service --answer broken_json --url-file /tmp/time.url

#include "tools/time_service/time_service.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Web time service on 127.0.0.1 for the daily-reward calendar"};
  int port = 0;
  std::string time, answer = "ok", url_file;
  int offset_minutes = 0, fail = 0;
  double delay = 0.0;
  app.add_option("--port", port, "port to listen on (0: a free one)")->check(CLI::Range(0, 65535));
  app.add_option("--time", time, "start the clock at this ISO 8601 instant (default: the system time)");
  app.add_option("--offset-minutes", offset_minutes, "time zone of the answers, minutes east of UTC");
  app.add_option("--fail", fail, "fail this many requests first (HTTP 500)")->check(CLI::NonNegativeNumber);
  app.add_option("--delay", delay, "answer every request this many seconds late")->check(CLI::NonNegativeNumber);
  app.add_option("--answer", answer, "ok, broken_json, other_format, no_time or error");
  app.add_option("--url-file", url_file, "also write the address to this file once listening");
  CLI11_PARSE(app, argc, argv);

  md::tools::TimeService service(port);
  if (!service.ok()) {
    std::fprintf(stderr, "md_time_service: %s\n", service.error().c_str());
    return 1;
  }
  nlohmann::json control = {{"offset_minutes", offset_minutes}, {"fail", fail}, {"delay", delay},
                            {"answer", answer}};
  if (!time.empty()) control["time"] = time;
  std::string why;
  if (!service.Control(control.dump(), &why)) {
    std::fprintf(stderr, "md_time_service: %s\n", why.c_str());
    return 2;
  }
  if (!url_file.empty()) std::ofstream(url_file) << service.Url() << "\n";
  std::printf("Time service on %s (control: http://127.0.0.1:%d/control)\n", service.Url().c_str(),
              service.port());
  std::fflush(stdout);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::printf("Time service stopped after %d requests\n", service.requests());
  return 0;
}
