// Small OpenGL helpers shared by the renderers: shader programs built from source with their
// compile and link logs sent to the engine log, and textures uploaded from RGBA pictures.
// Depends on libepoxy (OpenGL 3.3 core entry points) and engine/platform/log.h.
#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <string>

namespace engine {

// A linked program, or 0 with the reason logged (the caller then draws nothing with it).
GLuint buildProgram(const char* name, const char* vertexSource, const char* fragmentSource);

// An RGBA8 texture (rows top to bottom) with linear filtering and clamped edges; 0 on failure.
GLuint uploadTexture(const std::uint8_t* rgba, int width, int height, bool mipmaps = false);

// Logs the first OpenGL error since the last call, naming where it was seen (once per place).
void checkGl(const char* where);

}  // namespace engine
