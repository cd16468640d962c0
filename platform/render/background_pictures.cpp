#include "platform/render/background_pictures.h"

#include "platform/runtime.h"

#include <stb_image.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace md {
namespace {

// One unique_ptr owns a job at each stage, so its fields need no lock while the worker fills them.
struct Job {
  std::vector<uint8_t> bytes;
  // Weak, so a texture the caller has dropped is not kept alive for its pixels; PutIn then
  // discards them.
  std::weak_ptr<Texture> texture;
  std::function<void(const std::string&)> on_error;
  Image image;
  std::string error;
  bool ok = false;

  void Decode() {
    ok = DecodeImage(bytes, image, &error);
    bytes = {};
  }
  // On the main loop.
  void PutIn() {
    if (!ok) {
      if (on_error) on_error(error);
      return;
    }
    if (auto t = texture.lock()) t->SetImage(std::move(image));
  }
};

// One decoding thread per runtime, started with the first picture; it ends with the runtime.
struct Decoder {
  // Guards both queues, `decoding` and `stop`; Queue uses the other fields without it, so it must
  // be called from one thread.
  std::mutex m;
  std::condition_variable wake, idle;
  std::deque<std::unique_ptr<Job>> todo, done;
  size_t decoding = 0;
  bool stop = false;
  bool no_thread = false;  // none could be started: decode in the call
  std::thread worker;
  Runtime* hooked = nullptr;

  // `stop` is set under the lock so the worker cannot miss it between its test and its sleep. A
  // decode under way is waited for; jobs still queued are dropped.
  ~Decoder() {
    {
      std::lock_guard lock(m);
      stop = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
  }

  void Run() {
    std::unique_lock lock(m);
    for (;;) {
      wake.wait(lock, [this] { return stop || !todo.empty(); });
      if (stop) return;
      auto job = std::move(todo.front());
      todo.pop_front();
      ++decoding;
      // Unlocked while decoding, so Queue and PutIn do not wait for a picture. `decoding` accounts
      // for the job meanwhile, as it is in neither queue.
      lock.unlock();
      job->Decode();
      lock.lock();
      --decoding;
      done.push_back(std::move(job));
      idle.notify_all();
    }
  }

  // Takes the job only when it returns true; on false the caller still owns it and decodes it.
  bool Queue(std::unique_ptr<Job>& job, Runtime& rt) {
    if (no_thread) return false;
    if (!worker.joinable()) {
      try {
        worker = std::thread([this] { Run(); });
      } catch (const std::system_error&) {
        no_thread = true;
        return false;
      }
    }
    if (hooked != &rt) {
      hooked = &rt;
      rt.AddUpdateHook([this] { PutIn(); });
    }
    {
      std::lock_guard lock(m);
      todo.push_back(std::move(job));
    }
    wake.notify_one();
    return true;
  }

  // Swaps the list out first, so an `on_error` that calls Load again does not meet a held lock.
  void PutIn() {
    std::deque<std::unique_ptr<Job>> ready;
    {
      std::lock_guard lock(m);
      ready.swap(done);
    }
    for (auto& job : ready) job->PutIn();
  }

  size_t Pending() {
    std::lock_guard lock(m);
    return todo.size() + decoding + done.size();
  }

  // The inner block must end before PutIn, which takes the same non-recursive mutex.
  void Finish() {
    {
      std::unique_lock lock(m);
      idle.wait(lock, [this] { return todo.empty() && decoding == 0; });
    }
    PutIn();
  }
};

}  // namespace

std::shared_ptr<Texture> BackgroundPictures::Load(const std::filesystem::path& path, int max_side,
                                                  std::function<void(const std::string&)> on_error,
                                                  std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (error) *error = "no such file";
    return nullptr;
  }
  auto job = std::make_unique<Job>();
  {
    std::ifstream in(path, std::ios::binary);
    job->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The header now, so a file that is no picture (or a huge one) is refused before it has a
  // texture; DecodeImage checks it all again on the thread.
  int w = 0, h = 0, channels = 0;
  const auto& b = job->bytes;
  const bool png = b.size() >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
  const bool jpeg = b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff;
  // The size limit also keeps the cast to int in range.
  if (!(png || jpeg) || b.size() >= (1u << 30) ||
      !stbi_info_from_memory(b.data(), static_cast<int>(b.size()), &w, &h, &channels)) {
    if (error) *error = "not a PNG or JPEG picture";
    return nullptr;
  }
  // The limit is inclusive: with max_side 256, 256x256 passes and 257x10 is refused.
  if (w <= 0 || h <= 0 || w > max_side || h > max_side) {
    if (error) *error = std::to_string(w) + "x" + std::to_string(h) + " is larger than such a picture may be";
    return nullptr;
  }
  Image blank;
  blank.width = blank.height = 1;
  blank.rgba = {0, 0, 0, 0};
  auto texture = Texture::FromImage(path.filename().string(), std::move(blank));
  job->texture = texture;
  job->on_error = std::move(on_error);
  Runtime* rt = Runtime::CurrentOrNull();
  Decoder* decoder = rt ? &rt->ModuleState<Decoder>() : nullptr;
  if (!decoder || !decoder->Queue(job, *rt)) {
    job->Decode();
    if (!job->ok) {
      if (error) *error = job->error;
      return nullptr;
    }
    job->PutIn();
  }
  return texture;
}

size_t BackgroundPictures::Pending() {
  Decoder* d = Runtime::CurrentModuleState<Decoder>();
  return d ? d->Pending() : 0;
}

void BackgroundPictures::Finish() {
  if (Decoder* d = Runtime::CurrentModuleState<Decoder>()) d->Finish();
}

}  // namespace md
