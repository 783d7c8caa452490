/*
 * Turns a pair of shader bodies into a linked GL program and owns its id. Build compiles each
 * stage behind a platform header and the caller's defines, links them, and reports the first log
 * line on failure. An id of 0 means there is no program, which Uniform and Release both check.
 */
#include "engine/render/gl/GlProgram.h"

#include <vector>

#include "engine/render/gl/GlApi.h"

namespace eng {

namespace {

#if defined(__EMSCRIPTEN__)
const char* const kHeader = "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n";
#else
const char* const kHeader = "#version 330 core\n";
#endif

std::string FirstLine(const std::string& log) {
    size_t end = log.find('\n');
    return end == std::string::npos ? log : log.substr(0, end);
}

GLuint Compile(GLenum type, const char* defines, const char* body, std::string* error) {
    GLuint s = glCreateShader(type);
    // The order matters: GLSL wants #version before anything else, and the defines must precede
    // the body that tests them.
    const char* parts[] = {kHeader, defines, body};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed character, so an empty log still reads as a terminated string.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        if (error)
            *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + FirstLine(log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlProgram::~GlProgram() = default;

bool GlProgram::Build(const char* vertexBody, const char* fragmentBody, std::string* error, const char* defines) {
    // The previous program goes first, so a failed build leaves id_ at 0 rather than the old
    // program.
    Release();
    GLuint vs = Compile(GL_VERTEX_SHADER, defines, vertexBody, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, fragmentBody, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Attached shaders are only marked here; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
        glGetProgramInfoLog(id_, len, nullptr, log.data());
        if (error) *error = "shader link: " + FirstLine(log.data());
        Release();
        return false;
    }
    return true;
}

void GlProgram::Use() const { glUseProgram(id_); }

int GlProgram::Uniform(const char* name) const { return id_ ? glGetUniformLocation(id_, name) : -1; }

// Can be called repeatedly, since the id is cleared. The destructor does not call it, so the owner
// must, with the context current.
void GlProgram::Release() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
}

}  // namespace eng
