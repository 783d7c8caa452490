#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/RenderError.h"

namespace eng {

namespace {

// Lighting happens per vertex: the faces of low-poly meshes are flat anyway, and llvmpipe
// spends its time per pixel. Instances carry position, rotation and lossy scale as a
// transform does, so the shader rebuilds world space exactly as Transform::TransformPoint.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_position;
layout(location = 4) in vec4 i_rotation;
layout(location = 5) in vec4 i_scale;
layout(location = 6) in vec4 i_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
// Textured meshes are floors, walls and rugs: flat faces, one colour each, so the colour need
// not be interpolated per pixel.
#ifdef TEXTURED
flat
#endif
out vec4 v_color;
vec3 Rotate(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 world = i_position.xyz + Rotate(i_rotation, a_position * i_scale.xyz);
    vec3 n = normalize(Rotate(i_rotation, a_normal / i_scale.xyz));
    // A warm key light from the upper left behind the camera, a cool sky fill from above and
    // a darker, warmer bounce from the floor.
    const vec3 toLight = vec3(-0.40, 0.80, -0.45);
    float direct = max(dot(n, normalize(toLight)), 0.0);
    vec3 ambient = mix(vec3(0.36, 0.31, 0.29), vec3(0.50, 0.55, 0.66), 0.5 + 0.5 * n.y);
    vec3 light = min(ambient + vec3(0.70, 0.60, 0.46) * direct, vec3(1.2));
    v_color = vec4(min(i_color.rgb * light, vec3(1.0)) * i_color.a, i_color.a);  // premultiplied
    v_uv = a_uv;
    gl_Position = u_viewProj * vec4(world, 1.0);
}
)";

const char* const kMeshFragment = R"(
#ifdef TEXTURED
uniform sampler2D u_texture;
#endif
in vec2 v_uv;
#ifdef TEXTURED
flat
#endif
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 c = v_color;
#ifdef TEXTURED
    c *= texture(u_texture, v_uv);
#endif
    o_color = c;
}
)";

// Flat rectangles come in four kinds, each its own program: pictures (mode 0), distance-field
// text with an optional outline (mode 1), rounded rectangles or circles drawn from their shape
// (mode 2) and soft discs that fade to their rim (mode 3, the blob shadows). Software GL runs
// every branch of a shader for every pixel, so one shader for all kinds would make each pixel
// pay for all four. Colour, outline and shape are the same over a rectangle: flat, so that only
// the texture coordinates are interpolated per pixel.
const char* const kQuadVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_outline;
layout(location = 4) in vec4 a_params;
uniform mat4 u_viewProj;
out vec2 v_uv;
flat out vec4 v_color;
flat out vec4 v_outline;
flat out vec4 v_params;
void main() {
    v_uv = a_uv;
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_outline = vec4(a_outline.rgb * a_outline.a, a_outline.a);
    v_params = a_params;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

const char* const kQuadFragment = R"(
uniform sampler2D u_picture;
uniform sampler2D u_font;
#ifdef FLAT_SCALE
uniform float u_pixel;  // HUD units a framebuffer pixel
#endif
in vec2 v_uv;
flat in vec4 v_color;
flat in vec4 v_outline;
flat in vec4 v_params;
layout(location = 0) out vec4 o_color;
void main() {
#if MODE == 0
    o_color = texture(u_picture, v_uv) * v_color;
#elif MODE == 1
    float dist = texture(u_font, v_uv).r;
    float w = clamp(fwidth(dist) * 0.7, 0.01, 0.25);
    float a = smoothstep(0.5 - w, 0.5 + w, dist);
    float o = v_params.y > 0.0 ? smoothstep(0.5 - v_params.y - w, 0.5 - v_params.y + w, dist) : 0.0;
    o_color = v_color * a + v_outline * o * (1.0 - v_color.a * a);
#elif MODE == 2
    vec2 size = v_params.zw;
    float r = min(v_params.y, 0.5 * min(size.x, size.y));
    vec2 q = abs((v_uv - 0.5) * size) - (0.5 * size - vec2(r));
    float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
#ifdef FLAT_SCALE
    // On the HUD a pixel is the same size everywhere: no derivatives to take.
    float pixel = u_pixel;
#else
    vec2 uvWidth = fwidth(v_uv);
    float pixel = max(max(uvWidth.x * size.x, uvWidth.y * size.y), 1e-5);
#endif
    o_color = v_color * clamp(0.5 - d / pixel, 0.0, 1.0);
#else
    // Full to about a third of the radius, then fading to nothing at the rim.
    vec2 p = v_uv * 2.0 - 1.0;
    float k = max(1.0 - dot(p, p), 0.0);
    o_color = v_color * min(1.7 * k * k, 1.0);
#endif
}
)";

constexpr GLuint kInstanceBase = 3;

void InstanceLayout(unsigned int instanceBuffer) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (GLuint k = 0; k < 4; ++k) {
        glEnableVertexAttribArray(kInstanceBase + k);
        glVertexAttribDivisor(kInstanceBase + k, 1);
        glVertexAttribPointer(kInstanceBase + k, 4, GL_FLOAT, GL_FALSE, 64, reinterpret_cast<void*>(static_cast<uintptr_t>(k * 16)));
    }
}

}  // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() { Release(); }

void GlRenderer::Init(const std::string& assetsRoot) {
    assetsRoot_ = assetsRoot;
    textures_.SetAssetsRoot(assetsRoot);
    std::string error;
    if (!text_.HasFont() && !text_.LoadFonts(assetsRoot, &error)) throw RenderError(error);
    BuildPrograms();

    glGenBuffers(1, &instanceBuffer_);
    meshes_ = std::make_unique<GlMeshCache>(instanceBuffer_, &InstanceLayout);

    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glGenBuffers(1, &quadBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    const GLsizei stride = sizeof(DrawList::QuadVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DrawList::QuadVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DrawList::QuadVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(DrawList::QuadVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(DrawList::QuadVertex, outline)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DrawList::QuadVertex, params)));
    glGenBuffers(1, &quadIndexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer_);
    quadIndexCapacity_ = 0;
    EnsureQuadIndices(4096);
    glBindVertexArray(0);

    glGenSamplers(4, samplers_);
    for (int k = 0; k < 4; ++k) {
        const GLuint s = samplers_[k];
        const GLint wrap = k / 2 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        const GLint filter = k % 2 ? GL_NEAREST : GL_LINEAR;
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter);
        // One level, no choice of level per pixel: material textures start at the level whose
        // texels are about a pixel under the game's camera (see GlTextureCache).
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filter);
    }
    ready_ = true;
}

void GlRenderer::BuildPrograms() {
    std::string error;
    if (!meshProgram_.Build(kMeshVertex, kMeshFragment, &error, "#define TEXTURED 1\n")) throw RenderError("mesh " + error);
    if (!meshPlainProgram_.Build(kMeshVertex, kMeshFragment, &error)) throw RenderError("mesh " + error);
    meshViewProj_ = meshProgram_.Uniform("u_viewProj");
    meshPlainViewProj_ = meshPlainProgram_.Uniform("u_viewProj");
    meshProgram_.Use();
    glUniform1i(meshProgram_.Uniform("u_texture"), 0);
    for (int k = 0; k <= DrawList::kQuadModes; ++k) {
        // The last one: shapes on the HUD.
        const int mode = k < DrawList::kQuadModes ? k : DrawList::kShapeMode;
        GlProgram& program = quadPrograms_[k];
        const std::string define =
            "#define MODE " + std::to_string(mode) + "\n" + (k == kHudShapeProgram ? "#define FLAT_SCALE 1\n" : "");
        if (!program.Build(kQuadVertex, kQuadFragment, &error, define.c_str())) throw RenderError("quad " + error);
        quadViewProj_[k] = program.Uniform("u_viewProj");
        program.Use();
        glUniform1i(program.Uniform("u_picture"), 0);
        glUniform1i(program.Uniform("u_font"), 1);
    }
    hudPixel_ = quadPrograms_[kHudShapeProgram].Uniform("u_pixel");
    glUseProgram(0);
}

void GlRenderer::EnsureQuadIndices(size_t quads) {
    if (quads <= quadIndexCapacity_) return;
    size_t capacity = std::max<size_t>(quadIndexCapacity_ * 2, quads);
    std::vector<std::uint32_t> indices(capacity * 6);
    for (size_t q = 0; q < capacity; ++q) {
        auto base = static_cast<std::uint32_t>(q * 4);
        std::uint32_t* i = &indices[q * 6];
        i[0] = base;
        i[1] = base + 1;
        i[2] = base + 2;
        i[3] = base;
        i[4] = base + 2;
        i[5] = base + 3;
    }
    // The caller has the quad vertex array bound, so the index buffer stays attached to it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    quadIndexCapacity_ = capacity;
}

void GlRenderer::Release() {
    if (!ready_) return;
    if (meshes_) meshes_->Release();
    meshes_.reset();
    textures_.Release();
    text_.ReleaseGl();
    meshProgram_.Release();
    meshPlainProgram_.Release();
    for (GlProgram& program : quadPrograms_) program.Release();
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &quadBuffer_);
    glDeleteBuffers(1, &quadIndexBuffer_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteSamplers(4, samplers_);
    for (unsigned int& s : samplers_) s = 0;
    instanceBuffer_ = quadBuffer_ = quadIndexBuffer_ = quadVao_ = 0;
    quadIndexCapacity_ = 0;
    ready_ = false;
}

// ---------------------------------------------------------------- frame

const DrawMesh* GlRenderer::Resources::FindMesh(const Mesh& mesh) { return renderer.meshes_->Get(mesh); }

unsigned int GlRenderer::Resources::MaterialTexture(const std::string& name) {
    return renderer.textures_.MaterialTexture(name);
}

Picture GlRenderer::Resources::SpritePicture(const std::string& name) { return renderer.textures_.SpritePicture(name); }

unsigned int GlRenderer::Resources::White() { return renderer.textures_.White(); }

void GlRenderer::Resources::LayoutText(const std::string& utf8, float lineHeight, TextAlignment alignment,
                                       float maxWidth, FontFace face, std::vector<TextQuad>& out) {
    renderer.text_.Layout(utf8, lineHeight, alignment, maxWidth, face, out);
}

float GlRenderer::Resources::OutlineWidth(float pixels, float lineHeightPixels, FontFace face) const {
    return renderer.text_.OutlineWidth(pixels, lineHeightPixels, face);
}

void GlRenderer::Draw(const Scene& scene, int width, int height) {
    Prepare(scene, width, height);
    Submit();
}

void GlRenderer::Prepare(const Scene& scene, int width, int height) {
    stats_ = RenderStats{};
    prepared_ = false;
    if (!ready_ || width <= 0 || height <= 0) return;
    ++frame_;
    meshes_->BeginFrame(frame_);
    Resources resources{*this};
    builder_.Build(scene, width, height, resources, list_);
    stats_.meshInstances = static_cast<int>(list_.instances.size());
    stats_.culled = list_.culled;
    width_ = width;
    height_ = height;
    prepared_ = true;
}

void GlRenderer::Submit() {
    if (!prepared_) return;
    prepared_ = false;
    glViewport(0, 0, width_, height_);
    glClearColor(list_.background.r, list_.background.g, list_.background.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);

    if (!list_.instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        const auto bytes = static_cast<GLsizeiptr>(list_.instances.size() * sizeof(DrawList::MeshInstance));
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // orphan last frame's
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, list_.instances.data());
        meshPlainProgram_.Use();
        glUniformMatrix4fv(meshPlainViewProj_, 1, GL_FALSE, list_.viewProj.Data());
        meshProgram_.Use();
        glUniformMatrix4fv(meshViewProj_, 1, GL_FALSE, list_.viewProj.Data());
        // The ground's layers cover each other in order; with the depth test off they also
        // write no depth, and what stands on them covers them.
        if (list_.groundGroups > 0) {
            glDisable(GL_DEPTH_TEST);
            DrawMeshGroups(0, list_.groundGroups);
            glEnable(GL_DEPTH_TEST);
        }
        DrawMeshGroups(list_.groundGroups, list_.opaqueGroups);
        if (list_.groups.size() > list_.opaqueGroups) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            DrawMeshGroups(list_.opaqueGroups, list_.groups.size());
            glDepthMask(GL_TRUE);
        }
    }

    // The meshes are drawn while the rectangles are set up (without rectangles, the flush that
    // ends the frame does it).
    if (!list_.instances.empty() && !list_.quadVertices.empty()) glFlush();

    // Flat rectangles: the world's first (depth-tested, not written), then the HUD on top.
    if (!list_.quadVertices.empty()) {
        stats_.quads = static_cast<int>(list_.quadVertices.size() / 4);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glBindVertexArray(quadVao_);
        EnsureQuadIndices(list_.quadVertices.size() / 4);
        glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
        const auto bytes = static_cast<GLsizeiptr>(list_.quadVertices.size() * sizeof(DrawList::QuadVertex));
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, list_.quadVertices.data());
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, text_.AtlasTexture());
        glBindSampler(1, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, 0);
        if (!list_.worldRuns.empty()) DrawQuadRuns(list_.worldRuns, list_.viewProj, false);
        if (!list_.hudRuns.empty()) {
            glDisable(GL_DEPTH_TEST);
            Mat4 hud = Mat4::Orthographic(0, static_cast<float>(list_.hudWidth), 0, static_cast<float>(list_.hudHeight), -1, 1);
            quadPrograms_[kHudShapeProgram].Use();
            const float perPixel = std::max(static_cast<float>(list_.hudWidth) / static_cast<float>(std::max(width_, 1)),
                                            static_cast<float>(list_.hudHeight) / static_cast<float>(std::max(height_, 1)));
            glUniform1f(hudPixel_, std::max(perPixel, 1e-5f));
            DrawQuadRuns(list_.hudRuns, hud, true);
        }
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glUseProgram(0);

    // Meshes not seen for a minute of frames leave GL.
    if (frame_ % 600 == 0) meshes_->Collect(3600);
    stats_.meshUploads = meshes_->UploadCount();
    // Hand the frame over now: software GL draws it on its own threads while the caller goes
    // on (the next frame's update and list) instead of only once the buffers are swapped.
    glFlush();
}

void GlRenderer::DrawMeshGroups(size_t first, size_t end) {
    // Software GL draws nothing of a frame until it is flushed, and sets up triangles on this
    // thread while its drawing threads wait. Handing the frame over in parts lets them draw one
    // part while the next is set up: after the surfaces (most of the pixels), then every few
    // thousand triangles.
    size_t trianglesSinceFlush = 0;
    const GpuMesh* boundMesh = nullptr;
    int boundProgram = -1;
    unsigned int boundTexture = ~0u;
    int boundSampler = -1;
    int boundFront = -1;
    for (size_t g = first; g < end; ++g) {
        const DrawList::MeshGroup& group = list_.groups[g];
        int program = group.texture ? 1 : 0;
        if (program != boundProgram) {
            (program ? meshProgram_ : meshPlainProgram_).Use();
            boundProgram = program;
        }
        // The list's meshes are the cache's uploads.
        const auto* mesh = static_cast<const GpuMesh*>(group.mesh);
        if (mesh != boundMesh) {
            glBindVertexArray(mesh->vao);
            boundMesh = mesh;
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        const size_t offset = group.firstInstance * sizeof(DrawList::MeshInstance);
        for (GLuint k = 0; k < 4; ++k)
            glVertexAttribPointer(kInstanceBase + k, 4, GL_FLOAT, GL_FALSE, sizeof(DrawList::MeshInstance),
                                  reinterpret_cast<void*>(static_cast<uintptr_t>(offset + k * 16)));
        if (group.texture && group.texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, group.texture);
            boundTexture = group.texture;
        }
        int sampler = (group.repeat ? 2 : 0) + (group.nearest ? 1 : 0);
        if (group.texture && sampler != boundSampler) {
            glBindSampler(0, samplers_[sampler]);
            boundSampler = sampler;
        }
        // A mirroring scale turns the winding round.
        int front = group.mirrored ? 1 : 0;
        if (front != boundFront) {
            glFrontFace(group.mirrored ? GL_CCW : GL_CW);
            boundFront = front;
        }
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, mesh->shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                nullptr,
                                static_cast<GLsizei>(group.count));
        ++stats_.drawCalls;
        trianglesSinceFlush += static_cast<size_t>(mesh->indexCount / 3) * group.count;
        const bool lastSurface = group.texture && (g + 1 == end || !list_.groups[g + 1].texture);
        if (lastSurface || trianglesSinceFlush >= kTrianglesPerFlush) {
            glFlush();
            trianglesSinceFlush = 0;
        }
    }
    glBindVertexArray(0);
    glBindSampler(0, 0);
    glFrontFace(GL_CW);
}

void GlRenderer::DrawQuadRuns(const std::vector<DrawList::QuadRun>& runs, const Mat4& viewProj, bool hud) {
    unsigned int bound = ~0u;
    int program = -1;
    bool matrixSet[kQuadPrograms] = {};
    for (const DrawList::QuadRun& run : runs) {
        const int wanted = hud && run.mode == DrawList::kShapeMode ? kHudShapeProgram : run.mode;
        if (wanted != program) {
            program = wanted;
            quadPrograms_[program].Use();
            if (!matrixSet[program]) {
                glUniformMatrix4fv(quadViewProj_[program], 1, GL_FALSE, viewProj.Data());
                matrixSet[program] = true;
            }
        }
        if (run.texture != bound) {
            glBindTexture(GL_TEXTURE_2D, run.texture);
            bound = run.texture;
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(run.firstQuad * 6 * 4)));
        ++stats_.drawCalls;
    }
}

}  // namespace eng
