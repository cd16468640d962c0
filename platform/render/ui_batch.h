#pragma once
// 2D drawing for the UI: quads in window pixels (origin bottom left) collected into one vertex
// list and a few draw commands, one per run of quads on the same texture. The UI walker fills it
// each frame; the drawing backend uploads and draws it over the 3D view.

#include "platform/object.h"
#include "platform/render/texture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace md {

struct UiVertex {
  Vec2 position;
  Vec2 uv;
  Color color;
  Vec4 rect;   // rounded rectangles: position relative to the centre (xy), half size (zw)
  Vec2 extra;  // mode (UiMode), corner radius
};

enum class UiMode { kTextured = 0, kText = 1, kRoundRect = 2, kRoundRing = 3 };

// What a run of quads needs from the backend: plain colour, a picture, glyphs, or shapes.
enum class UiKind { kSolid, kTextured, kText, kShape };

struct UiDrawCommand {
  std::shared_ptr<Texture> texture;  // nullptr for solid colour and shapes
  UiKind kind = UiKind::kSolid;
  uint32_t first_index = 0;
  uint32_t index_count = 0;
  bool opaque = false;  // plain colour of full alpha: drawn without blending
};

class UiBatch {
 public:
  void Clear();

  // Corners in the order bottom left, bottom right, top right, top left; uv (0,0) is the top
  // left of a picture.
  void Quad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], Color color,
            const std::shared_ptr<Texture>& texture, UiMode mode = UiMode::kTextured);
  void Triangle(const Vec2 (&corners)[3], const Vec2 (&uvs)[3], Color color, const std::shared_ptr<Texture>& texture);
  void Rect(Vec2 min, Vec2 max, Color color, const std::shared_ptr<Texture>& texture = nullptr,
            Vec2 uv_min = Vec2(0.0f), Vec2 uv_max = Vec2(1.0f));
  // A filled rectangle with rounded corners (antialiased edge).
  void RoundRect(Vec2 min, Vec2 max, Color color, float radius);
  // Its 3 pixel outline, drawn just inside the rectangle.
  void RoundRing(Vec2 min, Vec2 max, Color color, float radius);

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<UiDrawCommand>& commands() const { return commands_; }
  bool Empty() const { return indices_.empty(); }
  // The colour of an opaque plain rectangle drawn first over the whole `width` x `height`
  // screen (a menu's background), if there is one: nothing drawn before it can show.
  std::optional<Color> OpaqueCover(float width, float height) const;

 private:
  void Command(const std::shared_ptr<Texture>& texture, UiKind kind, uint32_t indices, bool opaque = false);
  void Shape(Vec2 min, Vec2 max, Color color, float radius, UiMode mode);

  std::vector<UiVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<UiDrawCommand> commands_;
};

}  // namespace md
