#pragma once
// GLSL sources of the renderer, written in the common subset of GLSL 3.30 core and GLSL ES 3.00;
// the version line (and the ES precision lines) are put in front when a program is built, so the
// same sources run on desktops and phones.

#include <string>
#include <string_view>

namespace md::gl {

enum class ShaderDialect { kDesktop330, kEs300 };

// The lines a source of `dialect` starts with.
std::string_view VersionPreamble(ShaderDialect dialect);

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kPresentVertex;
extern const char* const kPresentFragment;
extern const char* const kSmoothFragment;
extern const char* const kUiDepthVertex;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace md::gl
