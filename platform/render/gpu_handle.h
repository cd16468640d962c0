#pragma once
// What a drawing backend keeps beside an asset (a texture object, vertex buffers). The asset owns
// it, so the backend's copy dies with the asset; a backend that outlives nothing it drew with
// needs no bookkeeping of its own.

#include <cstdint>
#include <memory>

namespace md {

class GpuHandle {
 public:
  virtual ~GpuHandle() = default;
  // The backend instance that made this handle (a test may make several, one after another).
  virtual uint64_t owner() const = 0;
};

// Assets bump `version` on every change, so a backend re-uploads only what changed.
struct GpuSlot {
  std::unique_ptr<GpuHandle> handle;
  uint64_t uploaded_version = 0;
};

}  // namespace md
