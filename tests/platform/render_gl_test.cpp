// Pictures of small scenes, checked pixel by pixel where the scene says what must be there.

#include "render_gl_fixture.h"

#include "platform/render/font.h"
#include "platform/render/particle_system.h"

namespace md::testing {
namespace {

float Luma(Vec3 c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

TEST_F(GlTest, LitBoxOnGroundUnderSky) {
  AddCamera(Vec3(0, 2, -6), Vec3(10, 0, 0));
  AddSun();
  AddMesh("Ground", Mesh::Plane(Vec2(40.0f)), Plain(Color(0.3f, 0.6f, 0.3f, 1)), Vec3(0.0f));
  AddMesh("Box", Mesh::Box(), Plain(Color(0.9f, 0.1f, 0.1f, 1)), Vec3(0, 1, 0), Vec3(2.0f));
  const Image img = Render();
  const Vec3 centre = Pixel(img, 80, 50);
  EXPECT_GT(centre.r, 0.4f);
  EXPECT_LT(centre.g, 0.25f);
  const Vec3 sky = Pixel(img, 5, 3);
  EXPECT_GT(sky.b, sky.r) << "top corner is sky";
  const Vec3 ground = Pixel(img, 5, 86);
  EXPECT_GT(ground.g, ground.r) << "bottom corner is grass";
  // ground and box, the sky, and the two of them again in the shadow map
  EXPECT_EQ(renderer_->stats().draw_calls, 5);
}

// The GL objects of a mesh and a texture belong to the renderer that made them: a renderer made
// after it on the same context uploads them again, and the old names are never handed to it.
TEST_F(GlTest, ARendererMadeAfterAnotherUploadsItsOwnCopies) {
  AddCamera(Vec3(0, 2, -6), Vec3(10, 0, 0));
  AddSun();
  auto look = Plain(Color(1, 1, 1, 1), ShaderKind::kUnlit);
  look->mainTexture = RedBlueTexels();
  look->mainTexture->wrap = TextureWrap::kClamp;
  MeshRenderer* box = AddMesh("Box", Mesh::Box(), look, Vec3(0, 1, 0), Vec3(2.0f));
  const Vec3 first = Pixel(Render(), 80, 50);
  ASSERT_TRUE(first.r > 0.8f || first.b > 0.8f);

  renderer_.reset();
  std::string why;
  gl::RendererOptions options;
  options.offscreen = true;
  renderer_ = gl::GlRenderer::Create(options, &why);
  ASSERT_TRUE(renderer_) << why;
  EXPECT_TRUE(Near(Pixel(Render(), 80, 50), first)) << "drawn the same by the new renderer";
  // Gone while the new renderer lives: its names are deleted at that renderer's next frame.
  Destroy(&box->game_object());
  look.reset();
  const Vec3 after = Pixel(Render(), 80, 50);
  EXPECT_FALSE(Near(after, first)) << "the box is gone";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTest, ShadowModeDarkensTheGroundBehindABox) {
  AddCamera(Vec3(0, 8, -8), Vec3(45, 0, 0));
  Light* sun = AddSun(Vec3(40, 90, 0));  // from the left: the shadow falls to the box's right
  sun->shadowStrength = 1.0f;
  AddMesh("Ground", Mesh::Plane(Vec2(40.0f)), Plain(Color(0.8f, 0.8f, 0.8f, 1)), Vec3(0.0f));
  AddMesh("Box", Mesh::Box(), Plain(Color(0.2f, 0.3f, 0.9f, 1)), Vec3(0, 1, 0), Vec3(2.0f));
  Graphics::SetShadows(ShadowMode::kOn);
  const Image on = Render();
  EXPECT_GT(renderer_->stats().shadow_resolution, 0);
  EXPECT_GE(renderer_->stats().shadow_casters, 2);
  Graphics::SetShadows(ShadowMode::kOff);
  const Image off = Render();
  EXPECT_EQ(renderer_->stats().shadow_resolution, 0);
  // The ground right of the box is in its shadow.
  int darker = 0;
  for (int y = 35; y < 60; ++y) {
    for (int x = 88; x < 110; ++x) {
      if (Luma(Pixel(on, x, y)) + 0.15f < Luma(Pixel(off, x, y))) ++darker;
    }
  }
  EXPECT_GT(darker, 40);
  // Ground in front of the box is lit alike either way.
  EXPECT_NEAR(Luma(Pixel(on, 10, 85)), Luma(Pixel(off, 10, 85)), 0.03f);
}

TEST_F(GlTest, QualityLevelsChangeWhatIsDrawn) {
  AddCamera(Vec3(0, 2, -6), Vec3(10, 0, 0));
  AddSun();
  AddMesh("Box", Mesh::Box(), Plain(Color(0.9f, 0.9f, 0.1f, 1)), Vec3(0, 1, 0));
  AddMesh("Far", Mesh::Box(), Plain(Color(0.9f, 0.9f, 0.1f, 1)), Vec3(0, 1, 200));
  struct Case {
    int level;
    int width;
    bool smooth;
    int shadow;
    int culled;
  } cases[] = {{0, 120, false, 512, 1}, {1, 160, false, 1024, 0}, {2, 160, true, 2048, 0}};
  for (const Case& c : cases) {
    Graphics::SetQualityLevel(c.level);
    const Image img = Render(160, 90);
    EXPECT_EQ(img.width, 160) << "the output keeps the window size";
    EXPECT_EQ(renderer_->stats().render_width, c.width) << "level " << c.level;
    EXPECT_EQ(renderer_->stats().smooth_edges, c.smooth) << "level " << c.level;
    EXPECT_EQ(renderer_->stats().shadow_resolution, c.shadow) << "level " << c.level;
    EXPECT_EQ(renderer_->stats().culled, c.culled) << "the far box is past Low's draw distance only";
    EXPECT_GT(Pixel(img, 80, 45).r, 0.5f) << "level " << c.level;
  }
}

// The draw distance is a depth along the view, like the far plane and fog: a box at the side of
// the screen farther from the eye than the draw distance but nearer in depth is drawn, one
// straight ahead past it is not.
TEST_F(GlTest, TheDrawDistanceGoesByDepthAlongTheView) {
  AddCamera(Vec3(0.0f));
  const float draw = Graphics::Profile(1).draw_distance;
  const float side = glm::radians(38.0f), far = draw * 1.12f;  // depth: 0.88 of the draw distance
  AddMesh("Side", Mesh::Box(), Plain(Color(1, 0, 0, 1), ShaderKind::kUnlit),
          Vec3(std::sin(side) * far, 0.0f, std::cos(side) * far), Vec3(4.0f));
  AddMesh("Ahead", Mesh::Box(), Plain(Color(1, 0, 0, 1), ShaderKind::kUnlit), Vec3(0, 0, draw + 10.0f), Vec3(4.0f));
  Graphics::SetShadows(ShadowMode::kOff);
  Render(160, 90);
  EXPECT_EQ(renderer_->stats().instances, 1) << "the box at the side";
  EXPECT_EQ(renderer_->stats().culled, 1) << "the box straight ahead";
}

// High quality's edge pass: the stair-stepped edges of a box turned against the sky get
// in-between shades at High, and flat areas keep their colour.
TEST_F(GlTest, HighQualitySmoothsEdgesAndKeepsFlatAreas) {
  AddCamera(Vec3(0, 1, -6), Vec3(0, 0, 0));
  AddSun();
  AddMesh("Box", Mesh::Box(), Plain(Color(0.95f, 0.95f, 0.95f, 1)), Vec3(0, 1, 0), Vec3(2.0f))
      ->game_object().transform().local_rotation = EulerDegrees(Vec3(0, 0, 25));
  Graphics::SetQualityLevel(1);
  const Image medium = Render(160, 90);
  Graphics::SetQualityLevel(2);
  const Image high = Render(160, 90);
  EXPECT_TRUE(renderer_->stats().smooth_edges);
  int changed = 0;
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 160; ++x) changed += Luma(Pixel(high, x, y)) != Luma(Pixel(medium, x, y));
  EXPECT_GT(changed, 20) << "edge pixels are blended";
  EXPECT_LT(changed, 160 * 90 / 4) << "flat areas are left alone";
  EXPECT_NEAR(Luma(Pixel(high, 80, 45)), Luma(Pixel(medium, 80, 45)), 0.01f) << "the box's face";
  EXPECT_NEAR(Luma(Pixel(high, 5, 5)), Luma(Pixel(medium, 5, 5)), 0.01f) << "the sky";
}

TEST_F(GlTest, ManyObjectsShareOneInstancedDrawAndHiddenOnesAreCulled) {
  AddCamera(Vec3(0, 10, -30), Vec3(20, 0, 0));
  AddSun();
  auto mesh = Mesh::Box();
  auto material = Plain(Color(0.5f, 0.5f, 0.5f, 1));
  for (int i = 0; i < 300; ++i) {
    auto* r = AddMesh("B", mesh, material, Vec3((i % 20) * 3.0f - 30.0f, 0.5f, (i / 20) * 3.0f));
    r->isStatic = true;
  }
  for (int i = 0; i < 50; ++i) AddMesh("Behind", mesh, material, Vec3(i * 1.0f, 0.5f, -60.0f));
  Graphics::SetShadows(ShadowMode::kOff);
  Render();
  const FrameStats& s = renderer_->stats();
  EXPECT_EQ(s.culled + s.instances, 350);
  EXPECT_GE(s.culled, 50);
  EXPECT_LE(s.draw_calls, 2) << "one batch plus the sky";
}

TEST_F(GlTest, FogTextureOffsetAndSkyRotationShowInThePicture) {
  AddCamera(Vec3(0, 1, -5));
  AddSun();
  auto* rs = Add("Settings", Vec3(0.0f))->AddComponent<RenderSettings>();
  rs->fog = true;
  rs->fogColor = Color(0.9f, 0.9f, 0.9f, 1);
  rs->fogStartDistance = 10;
  rs->fogEndDistance = 60;
  rs->skybox = std::make_shared<Material>("Sky", ShaderKind::kSky);
  // A near box with a two-colour texture and a far red box that fog swallows.
  auto tex = RedBlueTexels();
  auto textured = Plain(Color(1.0f), ShaderKind::kUnlit);
  textured->mainTexture = tex;
  AddMesh("Near", Mesh::Quad(), textured, Vec3(-1.2f, 1, 0), Vec3(2.0f));
  AddMesh("Far", Mesh::Box(), Plain(Color(1, 0, 0, 1), ShaderKind::kUnlit), Vec3(3, 1, 55), Vec3(4.0f));
  const Image a = Render();
  textured->mainTextureOffset = Vec2(0.5f, 0.0f);
  rs->skybox->SetFloat("_Rotation", 90.0f);
  const Image b = Render();
  // the quad's left half was the first texel, now it is the second
  const Vec3 before = Pixel(a, 50, 45), after = Pixel(b, 50, 45);
  EXPECT_GT(before.r, 0.8f);
  EXPECT_GT(after.b, 0.8f);
  // the far box is nearly fog-coloured
  const Vec3 far = Pixel(a, 100, 45);
  EXPECT_GT(far.g, 0.6f) << "fog washes out the red";
  // the sky turned: some pixel of the upper sky changed
  int changed = 0;
  for (int x = 0; x < 160; x += 2) {
    if (glm::length(Pixel(a, x, 5) - Pixel(b, x, 5)) > 0.05f) ++changed;
  }
  EXPECT_GT(changed, 3);
}

TEST_F(GlTest, ATiledTextureKeepsItsSizeInMetresHoweverTheBoxIsStretched) {
  AddCamera(Vec3(0, 1, -10));
  // A red and a blue stripe, 2 m the pair: a wall 2 m wide shows one pair, one 4 m wide two.
  auto tex = RedBlueTexels();
  auto tiled = Plain(Color(1.0f), ShaderKind::kUnlit);
  tiled->mainTexture = tex;
  tiled->SetFloat("_TileMetres", 2.0f);
  AddMesh("Narrow", Mesh::Box(), tiled, Vec3(-2.5f, 1, 0), Vec3(2, 2, 0.2f));
  AddMesh("Wide", Mesh::Box(), tiled, Vec3(2.0f, 1, 0), Vec3(4, 2, 0.2f));
  const Image img = Render();
  int runs = 0;
  char last = ' ';
  for (int x = 0; x < 160; ++x) {
    const Vec3 p = Pixel(img, x, 40);
    const char c = p.r > 0.8f && p.b < 0.2f ? 'r' : p.b > 0.8f && p.r < 0.2f ? 'b' : ' ';
    if (c != ' ' && c != last) ++runs;
    last = c;
  }
  EXPECT_EQ(runs, 6);  // red, blue | red, blue, red, blue
}

TEST_F(GlTest, FireParticlesBrightenTheirPlace) {
  AddCamera(Vec3(0, 1, -6));
  auto* cam = Camera::main();
  cam->clearFlags = CameraClear::kSolidColor;
  cam->backgroundColor = Color(0, 0, 0, 1);
  GameObject* emitter = Add("Fire", Vec3(0, 0, 0));
  emitter->transform().local_rotation = EulerDegrees(Vec3(-90, 0, 0));  // forward points up
  auto* fire = emitter->AddComponent<ParticleSystem>();
  fire->preset = ParticlePreset::kFire;
  fire->emissionRate = 200;
  fire->startSpeed = 1.5f;
  fire->startSize = 1.0f;
  for (int i = 0; i < 30; ++i) rt_.Frame(1.0 / 60);
  const Image img = Render();
  EXPECT_GT(renderer_->stats().particles, 50);
  const Vec3 c = Pixel(img, 80, 46);
  EXPECT_GT(c.r, 0.3f);
  EXPECT_GT(c.r, c.b) << "fire is warm";
  EXPECT_LT(Luma(Pixel(img, 5, 5)), 0.05f);
}

// Phones have OpenGL ES 3.0: the same renderer, with the ES version line, draws the same picture
// in an ES context (shadows, multisampling, sky, UI text and all).
TEST(GlEs, TheRendererRunsInAnOpenGlEs3Context) {
  std::string why;
  auto context = gl::HeadlessContext::Create(&why, /*es=*/true);
  if (!context) GTEST_SKIP() << "no OpenGL ES context: " << why;
  gl::RendererOptions options;
  options.offscreen = true;
  options.dialect = gl::ShaderDialect::kEs300;
  auto renderer = gl::GlRenderer::Create(options, &why);
  ASSERT_TRUE(renderer) << why;
  Assets::SetDefaultRoot(MD_CONTENT_DIR);
  Runtime rt;
  GameObject* cam = rt.CreateObject("Camera");
  cam->transform().local_position = Vec3(0, 2, -6);
  cam->transform().local_rotation = EulerDegrees(Vec3(10, 0, 0));
  cam->AddComponent<Camera>();
  rt.CreateObject("Sun")->AddComponent<Light>()->game_object().transform().local_rotation = EulerDegrees(Vec3(50, -30, 0));
  auto* box = rt.CreateObject("Box")->AddComponent<MeshRenderer>();
  box->game_object().transform().local_position = Vec3(0, 1, 0);
  box->game_object().transform().local_scale = Vec3(2.0f);
  box->mesh = Mesh::Box();
  box->material = std::make_shared<Material>("red");
  box->material->color = Color(0.9f, 0.1f, 0.1f, 1);
  box->material->SetFloat("_Glossiness", 0.3f);
  renderer->build_ui = [](UiBatch& b, int, int) {
    auto font = Font::Get("");
    ASSERT_TRUE(font);
    for (const PlacedGlyph& g : font->Layout("ES", 20, Vec2(4, 4), Vec2(100, 30), 0, 0, false).glyphs) {
      const Vec2 corners[4] = {{g.min.x, 90 - g.max.y}, {g.max.x, 90 - g.max.y}, {g.max.x, 90 - g.min.y}, {g.min.x, 90 - g.min.y}};
      const Vec2 uvs[4] = {{g.uv_min.x, g.uv_max.y}, g.uv_max, {g.uv_max.x, g.uv_min.y}, g.uv_min};
      b.Quad(corners, uvs, Color(1), font->atlas(), UiMode::kText);
    }
  };
  for (int level : {1, 2}) {  // full size, then multisampled
    Graphics::SetQualityLevel(level);
    rt.Frame(1.0 / 60);
    renderer->RenderFrame(160, 90);
    Image img;
    ASSERT_TRUE(renderer->ReadPixels(img)) << "level " << level;
    const uint8_t* centre = img.At(80, 50);
    EXPECT_GT(centre[0], 100) << "the red box, level " << level;
    EXPECT_LT(centre[1], 60);
    const uint8_t* sky = img.At(150, 3);
    EXPECT_GT(sky[2], sky[0]) << "sky, level " << level;
    int text = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) text += img.At(x, y)[1] > 200 ? 1 : 0;
    EXPECT_GT(text, 10) << "UI text, level " << level;
  }
  Graphics::SetQualityLevel(1);
}

}  // namespace
}  // namespace md::testing
