// OpenGL helpers (see gl_util.h).
#include "engine/render/gl_util.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/log.h"

namespace engine {

namespace {

// Compiles one stage and returns its shader object, which the caller must delete. On failure the
// driver's message is logged, the object is deleted and 0 is returned.
GLuint compile(const char* name, GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The reported length counts the terminating null and is 0 when there is no log. The one
        // zeroed char kept then makes text.data() a valid empty string.
        std::vector<char> text(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, text.data());
        Log::error(std::string("renderer: the ") + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                   " shader of \"" + name + "\" does not compile: " + text.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint buildProgram(const char* name, const char* vertexSource, const char* fragmentSource) {
    // Both stages are compiled before either is checked, so one run logs the errors of both.
    GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // A shader attached to a program is only marked for deletion here; it goes when the program is
    // deleted, so buildProgram's caller has just one object to free.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> text(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(p, len, nullptr, text.data());
        Log::error(std::string("renderer: the program \"") + name + "\" does not link: " + text.data());
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Returns 0 for null pixels or an empty size. Otherwise the caller owns the texture, which is left
// bound to GL_TEXTURE_2D on the active unit.
GLuint uploadTexture(const std::uint8_t* rgba, int width, int height, bool mipmaps) {
    if (!rgba || width <= 0 || height <= 0) return 0;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // GL's default minifying filter needs a mipmap chain, so a texture with level 0 alone must get
    // GL_LINEAR to be complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}

void checkGl(const char* where) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) return;
    static std::set<std::string> seen;
    // Logs once per place, whatever the code: a different error later at the same `where` is
    // dropped.
    if (!seen.insert(where).second) return;
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(e));
    Log::warn(std::string("renderer: OpenGL error ") + code + " at " + where);
}

}  // namespace engine
