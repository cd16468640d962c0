// md_promo_server: the publisher's promotion catalogue on this machine, for playing and QA.
//
//   md_promo_server [--port 8781] [--apps 6] [--version 5] [--video-apps 3]
//   md_promo_server --write-builtin content/sprites   paints the icons of the menu's built-in
//                                                     app list (promo_builtin_<i>.png) and ends
//
// Serves on 127.0.0.1 only (see tools/promo/server.h for the addresses) until it is stopped
// (SIGINT or SIGTERM). Prints "listening on http://127.0.0.1:PORT" once it serves.

#include "tools/promo/server.h"

#include <csignal>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  md::promo_tool::ServerOptions options;
  options.port = 8781;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](int& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a number\n", arg.c_str());
        std::exit(2);
      }
      out = std::atoi(argv[++i]);
    };
    if (arg == "--write-builtin" && i + 1 < argc) {
      const std::string dir = argv[++i];
      for (int n = 0; n < 3; ++n) {
        std::ofstream out(dir + "/promo_builtin_" + std::to_string(n) + ".png", std::ios::binary);
        out << md::promo_tool::PaintIcon(n);
        if (!out) {
          std::fprintf(stderr, "md_promo_server: cannot write into %s\n", dir.c_str());
          return 1;
        }
      }
      return 0;
    }
    if (arg == "--port") value(options.port);
    else if (arg == "--apps") value(options.apps);
    else if (arg == "--version") value(options.version);
    else if (arg == "--video-apps") value(options.video_apps);
    else {
      std::fprintf(stderr, "usage: md_promo_server [--port N] [--apps N] [--version N] [--video-apps N]\n");
      return arg == "--help" ? 0 : 2;
    }
  }
  md::promo_tool::PromoServer server(options);
  std::string error;
  if (!server.Start(&error)) {
    std::fprintf(stderr, "md_promo_server: %s\n", error.c_str());
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("listening on %s\n", server.base().c_str());
  std::fflush(stdout);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.Stop();
  return 0;
}
