/*
 * Builds a small scene in a runtime, draws it offscreen and hands back the pixels for tests to
 * probe. The Add helpers fill the runtime, Render steps it one frame, draws and reads the image,
 * and Pixel and Near compare colours. UI goes through a callback that reads the same runtime.
 * Quality and shadow mode are static settings shared between tests, so they are set before and
 * after each one.
 */
#pragma once
// A headless GL context and renderer for picture tests. Tests skip (with the reason) on a
// machine without an EGL device.

#include "platform/gl/gl_context.h"
#include "platform/gl/gl_renderer.h"
#include "platform/render/assets.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/ui_draw.h"
#include "platform/runtime.h"
#include "platform/scene_loader.h"
#include "platform/ui/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace md::testing {

class GlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    context_ = gl::HeadlessContext::Create(&why);
    // Returns from this SetUp only, so a derived SetUp has to check IsSkipped() before building on
    // it.
    if (!context_) GTEST_SKIP() << "no EGL device: " << why;
    gl::RendererOptions options;
    options.offscreen = true;
    renderer_ = gl::GlRenderer::Create(options, &why);
    ASSERT_TRUE(renderer_) << why;
    Assets::SetDefaultRoot(MD_CONTENT_DIR);  // the shipped font
    renderer_->build_ui = [this](UiBatch& batch, int w, int h) { DrawUi(rt_, batch, w, h); };
    // Level 1 draws at the full window size without edge smoothing; level 0 would draw a 160-wide
    // picture at 120.
    Graphics::SetQualityLevel(1);
    Graphics::SetShadows(ShadowMode::kOn);
  }
  // Runs after a skipped or failed SetUp too, so it must not touch context_ or renderer_, which
  // may be null.
  void TearDown() override {
    Graphics::SetQualityLevel(1);
    Graphics::SetShadows(ShadowMode::kOn);
  }

  Image Render(int width = 160, int height = 90) {
    ui::Screen::SetSize(rt_, width, height);
    rt_.Frame(1.0 / 60);
    renderer_->RenderFrame(width, height);
    Image img;
    // EXPECT, because a fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(renderer_->ReadPixels(img));
    // MD_TEST_PICTURES=dir keeps the pictures for a look.
    if (const char* dir = std::getenv("MD_TEST_PICTURES")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      WritePng(std::string(dir) + "/" + info->name() + "_" + std::to_string(++shot_) + ".png", img, nullptr);
    }
    return img;
  }

  static Vec3 Pixel(const Image& img, int x, int y) {
    const uint8_t* p = img.At(x, y);
    return Vec3(p[0], p[1], p[2]) / 255.0f;
  }
  static Vec3 Pixel(const Image& img, Vec2 p) { return Pixel(img, static_cast<int>(p.x), static_cast<int>(p.y)); }
  // Compares per channel: 0.06 lets each differ by 15 steps of 255, not 16.
  static bool Near(Vec3 a, Vec3 b, float tolerance = 0.06f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
  }

  GameObject* Add(const std::string& name, Vec3 position) {
    GameObject* o = rt_.CreateObject(name);
    o->transform().local_position = position;
    return o;
  }
  Camera* AddCamera(Vec3 position, Vec3 euler = Vec3(0.0f)) {
    GameObject* o = Add("Camera", position);
    o->transform().local_rotation = EulerDegrees(euler);
    o->SetTag("MainCamera");
    return o->AddComponent<Camera>();
  }
  Light* AddSun(Vec3 euler = Vec3(50, -30, 0)) {
    GameObject* o = Add("Sun", Vec3(0.0f));
    o->transform().local_rotation = EulerDegrees(euler);
    return o->AddComponent<Light>();
  }
  MeshRenderer* AddMesh(const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                        Vec3 position, Vec3 scale = Vec3(1.0f)) {
    GameObject* o = Add(name, position);
    o->transform().local_scale = scale;
    auto* r = o->AddComponent<MeshRenderer>();
    // Callers may pass one mesh or material to several objects; a later change to it then shows on
    // all of them.
    r->mesh = std::move(mesh);
    r->material = std::move(material);
    return r;
  }
  static std::shared_ptr<Material> Plain(Color c, ShaderKind shader = ShaderKind::kLit) {
    auto m = std::make_shared<Material>("plain", shader);
    m->color = c;
    return m;
  }

  std::unique_ptr<LayoutSceneSource> source_;  // outlives the runtime's scene
  Runtime rt_;
  // Destroyed in reverse order: the renderer goes first, while its context and the runtime its UI
  // callback reads still exist.
  std::unique_ptr<gl::HeadlessContext> context_;
  std::unique_ptr<gl::GlRenderer> renderer_;
  int shot_ = 0;
};

// A red texel and a blue one side by side, read unfiltered.
inline std::shared_ptr<Texture> RedBlueTexels() {
  Image two;
  two.width = 2;
  two.height = 1;
  two.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
  auto tex = Texture::FromImage("two", two);
  // Filtering would mix purple between the texels; unfiltered, u below 0.5 is pure red and above
  // it pure blue.
  tex->linear_filter = false;
  tex->mipmaps = false;
  return tex;
}

}  // namespace md::testing
