#pragma once
#include <string>

namespace eng {

/// A linked GLSL program. Sources are written once for both GLSL 3.30 core and GLSL ES 3.00:
/// Build puts the right #version line (and a default precision for ES) in front.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Compiles and links; false with the compiler's first complaint in `error`. `defines`
    /// ("#define X\n" lines) go after the version line, for variants of one source.
    bool Build(const char* vertexBody, const char* fragmentBody, std::string* error, const char* defines = "");
    void Use() const;
    /// -1 when the program has no such uniform (or it was optimised away).
    int Uniform(const char* name) const;
    unsigned int Id() const { return id_; }
    void Release();

private:
    unsigned int id_ = 0;
};

}  // namespace eng
