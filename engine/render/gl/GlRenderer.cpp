#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "engine/core/Scene.h"
#include "engine/render/Animator.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/BodyPart.h"
#include "engine/render/LookVariant.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/RenderError.h"
#include "engine/ui/RectElement.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"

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
    v_color = vec4(min(i_color.rgb * light, vec3(1.0)), i_color.a);
    v_uv = a_uv;
    gl_Position = u_viewProj * vec4(world, 1.0);
}
)";

const char* const kMeshFragment = R"(
#ifdef TEXTURED
uniform sampler2D u_texture;
#endif
in vec2 v_uv;
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 c = vec4(v_color.rgb * v_color.a, v_color.a);
#ifdef TEXTURED
    c *= texture(u_texture, v_uv);
#endif
    o_color = c;
}
)";

// One shader for every flat rectangle: pictures (mode 0), distance-field text with an
// optional outline (mode 1) and rounded rectangles or circles drawn from their shape
// (mode 2). The mode is flat, the same over a whole rectangle, so derivatives inside the
// branches stay well defined and each pixel pays for its own mode only.
const char* const kQuadVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_outline;
layout(location = 4) in vec4 a_params;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_outline;
flat out vec4 v_params;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_outline = a_outline;
    v_params = a_params;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

const char* const kQuadFragment = R"(
uniform sampler2D u_picture;
uniform sampler2D u_font;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_outline;
flat in vec4 v_params;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 fill = vec4(v_color.rgb * v_color.a, v_color.a);
    vec4 c;
    if (v_params.x < 0.5) {
        c = texture(u_picture, v_uv) * fill;
    } else if (v_params.x < 1.5) {
        float dist = texture(u_font, v_uv).r;
        float w = clamp(fwidth(dist) * 0.7, 0.01, 0.25);
        float a = smoothstep(0.5 - w, 0.5 + w, dist);
        float o = v_params.y > 0.0 ? smoothstep(0.5 - v_params.y - w, 0.5 - v_params.y + w, dist) : 0.0;
        vec4 outline = vec4(v_outline.rgb * v_outline.a, v_outline.a);
        c = fill * a + outline * o * (1.0 - fill.a * a);
    } else if (v_params.x > 2.5) {
        float d = length(v_uv - 0.5) * 2.0;
        c = fill * (1.0 - smoothstep(0.35, 1.0, d));
    } else {
        vec2 size = v_params.zw;
        float r = min(v_params.y, 0.5 * min(size.x, size.y));
        vec2 q = abs((v_uv - 0.5) * size) - (0.5 * size - vec2(r));
        float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
        vec2 uvWidth = fwidth(v_uv);
        float pixel = max(max(uvWidth.x * size.x, uvWidth.y * size.y), 1e-5);
        c = fill * clamp(0.5 - d / pixel, 0.0, 1.0);
    }
    o_color = c;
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

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

float Luminance(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Keeps a zero scale off zero so that normals (divided by scale) stay finite.
float SafeScale(float s) {
    if (std::fabs(s) >= 1e-5f) return s;
    return s < 0 ? -1e-5f : 1e-5f;
}

// Repeatable pseudo-random numbers for particles: the same burst looks the same each run.
float Hash01(std::uint32_t a, std::uint32_t b) {
    std::uint32_t h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    h *= 3266489917u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / 16777215.0f;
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
    const GLsizei stride = sizeof(QuadVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, outline)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, params)));
    glGenBuffers(1, &quadIndexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer_);
    quadIndexCapacity_ = 0;
    EnsureQuadIndices(4096);
    glBindVertexArray(0);

    glGenSamplers(1, &samplerRepeat_);
    glGenSamplers(1, &samplerClamp_);
    for (GLuint s : {samplerRepeat_, samplerClamp_}) {
        GLint wrap = s == samplerRepeat_ ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    }
    ready_ = true;
}

void GlRenderer::BuildPrograms() {
    std::string error;
    if (!meshProgram_.Build(kMeshVertex, kMeshFragment, &error, "#define TEXTURED 1\n")) throw RenderError("mesh " + error);
    if (!meshPlainProgram_.Build(kMeshVertex, kMeshFragment, &error)) throw RenderError("mesh " + error);
    if (!quadProgram_.Build(kQuadVertex, kQuadFragment, &error)) throw RenderError("quad " + error);
    meshViewProj_ = meshProgram_.Uniform("u_viewProj");
    meshPlainViewProj_ = meshPlainProgram_.Uniform("u_viewProj");
    quadViewProj_ = quadProgram_.Uniform("u_viewProj");
    meshProgram_.Use();
    glUniform1i(meshProgram_.Uniform("u_texture"), 0);
    quadProgram_.Use();
    glUniform1i(quadProgram_.Uniform("u_picture"), 0);
    glUniform1i(quadProgram_.Uniform("u_font"), 1);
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
    quadProgram_.Release();
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &quadBuffer_);
    glDeleteBuffers(1, &quadIndexBuffer_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteSamplers(1, &samplerRepeat_);
    glDeleteSamplers(1, &samplerClamp_);
    instanceBuffer_ = quadBuffer_ = quadIndexBuffer_ = quadVao_ = samplerRepeat_ = samplerClamp_ = 0;
    quadIndexCapacity_ = 0;
    ready_ = false;
}

// ---------------------------------------------------------------- frame

void GlRenderer::Draw(const Scene& scene, int width, int height) {
    stats_ = RenderStats{};
    if (!ready_ || width <= 0 || height <= 0) return;
    ++frame_;
    scene_ = &scene;
    meshes_->BeginFrame(frame_);
    opaque_.clear();
    transparent_.clear();
    instances_.clear();
    worldScratch_.clear();
    worldItems_.clear();
    quadVertices_.clear();
    worldRuns_.clear();
    hudRuns_.clear();

    glViewport(0, 0, width, height);
    const Camera* camera = Camera::Main(scene);
    Color bg = camera ? camera->backgroundColor : kBackground;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (camera) {
        viewProj_ = camera->ViewProjection(width, height);
        const float* m = viewProj_.Data();
        // Gribb-Hartmann: each clip plane is the last row plus or minus another row.
        for (int p = 0; p < 6; ++p) {
            int row = p / 2;
            float sign = p % 2 == 0 ? 1.0f : -1.0f;
            for (int c = 0; c < 4; ++c) planes_[p][c] = m[c * 4 + 3] + sign * m[c * 4 + row];
        }
        Quat rot = camera->transform().Rotation();
        cameraPosition_ = camera->transform().Position();
        cameraForward_ = rot * Vec3{0, 0, 1};
        cameraRight_ = rot * Vec3{1, 0, 0};
        cameraUp_ = rot * Vec3{0, 1, 0};
        for (const GameObject* root : scene.Roots()) CollectWorld(*root, Placement{{}, Quat::Identity(), {1, 1, 1}}, PoseContext{});
        const double now = scene.time.time;
        size_t kept = 0;
        for (const Burst& b : bursts_) {
            float t = static_cast<float>(now - b.start);
            if (t < 0 || t >= b.duration) continue;
            size_t first = worldScratch_.size();
            AddBurstQuads(b.position, 1.0f, t, b.duration, b.count, b.color, b.seed);
            if (worldScratch_.size() > first)
                worldItems_.push_back({Dot(b.position - cameraPosition_, cameraForward_) - 1.0f, textures_.White(), first,
                                       worldScratch_.size() - first});
            bursts_[kept++] = b;
        }
        bursts_.resize(kept);
    }

    // The HUD goes in the same vertex buffer as the world's rectangles, after them.
    FlushWorldQuads();
    const UiSystem* ui = scene.FindSystem<UiSystem>();
    hudWidth_ = ui ? ui->ScreenWidth() : width;
    hudHeight_ = ui ? ui->ScreenHeight() : height;
    pressedButton_ = ui ? static_cast<const void*>(ui->PressedButton()) : nullptr;
    for (const GameObject* root : scene.Roots()) CollectHud(*root);
    // Celebrations fall over everything, the HUD too, for the second they last.
    for (const ParticleEffect* effect : screenEffects_) AddScreenConfetti(*effect);
    screenEffects_.clear();
    if (frame_ % 120 == 0) {
        for (auto it = seen_.begin(); it != seen_.end();) {
            if (it->second.frame + 120 < frame_) it = seen_.erase(it);
            else ++it;
        }
    }

    // Meshes: opaque ones grouped by texture and mesh, see-through ones far to near.
    groups_.clear();
    GroupMeshes(opaque_, true);
    const size_t opaqueGroups = groups_.size();
    GroupMeshes(transparent_, false);
    stats_.meshInstances = static_cast<int>(instances_.size());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);

    if (!instances_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        const auto bytes = static_cast<GLsizeiptr>(instances_.size() * sizeof(MeshInstance));
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // orphan last frame's
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances_.data());
        meshPlainProgram_.Use();
        glUniformMatrix4fv(meshPlainViewProj_, 1, GL_FALSE, viewProj_.Data());
        meshProgram_.Use();
        glUniformMatrix4fv(meshViewProj_, 1, GL_FALSE, viewProj_.Data());
        DrawMeshGroups(0, opaqueGroups);
        if (groups_.size() > opaqueGroups) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            DrawMeshGroups(opaqueGroups, groups_.size());
            glDepthMask(GL_TRUE);
        }
    }

    // Flat rectangles: the world's first (depth-tested, not written), then the HUD on top.
    if (!quadVertices_.empty()) {
        stats_.quads = static_cast<int>(quadVertices_.size() / 4);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        quadProgram_.Use();
        glBindVertexArray(quadVao_);
        EnsureQuadIndices(quadVertices_.size() / 4);
        glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
        const auto bytes = static_cast<GLsizeiptr>(quadVertices_.size() * sizeof(QuadVertex));
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, quadVertices_.data());
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, text_.AtlasTexture());
        glBindSampler(1, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, 0);
        if (!worldRuns_.empty()) {
            glUniformMatrix4fv(quadViewProj_, 1, GL_FALSE, viewProj_.Data());
            DrawQuadRuns(worldRuns_);
        }
        if (!hudRuns_.empty()) {
            glDisable(GL_DEPTH_TEST);
            Mat4 hud = Mat4::Orthographic(0, static_cast<float>(hudWidth_), 0, static_cast<float>(hudHeight_), -1, 1);
            glUniformMatrix4fv(quadViewProj_, 1, GL_FALSE, hud.Data());
            DrawQuadRuns(hudRuns_);
        }
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glUseProgram(0);

    // Meshes not seen for a minute of frames leave GL.
    if (frame_ % 600 == 0) meshes_->Collect(3600);
    stats_.meshUploads = meshes_->UploadCount();
    scene_ = nullptr;
}

void GlRenderer::GroupMeshes(std::vector<MeshItem>& items, bool opaque) {
    auto sameKey = [](const MeshItem& a, const MeshItem& b) {
        return a.mesh == b.mesh && a.texture == b.texture && a.repeat == b.repeat && a.mirrored == b.mirrored;
    };
    const size_t firstGroup = groups_.size();
    if (opaque) {
        // Equal keys together, each group near to far inside.
        std::sort(items.begin(), items.end(), [](const MeshItem& a, const MeshItem& b) {
            if (a.texture != b.texture) return a.texture < b.texture;
            if (a.mesh != b.mesh) return a.mesh < b.mesh;
            if (a.repeat != b.repeat) return a.repeat < b.repeat;
            if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
            return a.depth < b.depth;
        });
    } else {
        std::stable_sort(items.begin(), items.end(), [](const MeshItem& a, const MeshItem& b) { return a.depth > b.depth; });
    }
    size_t i = 0;
    while (i < items.size()) {
        size_t j = i + 1;
        float farthest = items[i].depth + items[i].radius;
        while (j < items.size() && sameKey(items[j], items[i])) {
            farthest = std::max(farthest, items[j].depth + items[j].radius);
            ++j;
        }
        groups_.push_back({items[i].mesh, items[i].texture, items[i].repeat, items[i].mirrored, i, j - i, farthest});
        i = j;
    }
    if (opaque) {
        // Plain colour before textured (one program switch), and within each, groups whose
        // farthest point is nearer first: the floor and walls come last, so the depth test
        // spares their texture fetches where furniture already covers them.
        std::sort(groups_.begin() + static_cast<std::ptrdiff_t>(firstGroup), groups_.end(),
                  [](const MeshGroup& a, const MeshGroup& b) {
                      if ((a.texture != 0) != (b.texture != 0)) return a.texture == 0;
                      return a.farthest < b.farthest;
                  });
    }
    // Instances go into the buffer in drawing order; groups then point at their own range.
    for (size_t g = firstGroup; g < groups_.size(); ++g) {
        MeshGroup& group = groups_[g];
        size_t from = group.firstInstance;
        group.firstInstance = instances_.size();
        for (size_t k = 0; k < group.count; ++k) instances_.push_back(items[from + k].instance);
    }
}

void GlRenderer::DrawMeshGroups(size_t first, size_t end) {
    GpuMesh* boundMesh = nullptr;
    int boundProgram = -1;
    unsigned int boundTexture = ~0u;
    int boundSampler = -1;
    int boundFront = -1;
    for (size_t g = first; g < end; ++g) {
        const MeshGroup& group = groups_[g];
        int program = group.texture ? 1 : 0;
        if (program != boundProgram) {
            (program ? meshProgram_ : meshPlainProgram_).Use();
            boundProgram = program;
        }
        if (group.mesh != boundMesh) {
            glBindVertexArray(group.mesh->vao);
            boundMesh = group.mesh;
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        const size_t offset = group.firstInstance * sizeof(MeshInstance);
        for (GLuint k = 0; k < 4; ++k)
            glVertexAttribPointer(kInstanceBase + k, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  reinterpret_cast<void*>(static_cast<uintptr_t>(offset + k * 16)));
        if (group.texture && group.texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, group.texture);
            boundTexture = group.texture;
        }
        int sampler = group.repeat ? 1 : 0;
        if (group.texture && sampler != boundSampler) {
            glBindSampler(0, group.repeat ? samplerRepeat_ : samplerClamp_);
            boundSampler = sampler;
        }
        // A mirroring scale turns the winding round.
        int front = group.mirrored ? 1 : 0;
        if (front != boundFront) {
            glFrontFace(group.mirrored ? GL_CCW : GL_CW);
            boundFront = front;
        }
        glDrawElementsInstanced(GL_TRIANGLES, group.mesh->indexCount,
                                group.mesh->shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(group.count));
        ++stats_.drawCalls;
    }
    glBindVertexArray(0);
    glBindSampler(0, 0);
    glFrontFace(GL_CW);
}

void GlRenderer::DrawQuadRuns(const std::vector<QuadRun>& runs) {
    unsigned int bound = ~0u;
    for (const QuadRun& run : runs) {
        if (run.texture != bound) {
            glBindTexture(GL_TEXTURE_2D, run.texture);
            bound = run.texture;
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(run.firstQuad * 6 * 4)));
        ++stats_.drawCalls;
    }
}

// ---------------------------------------------------------------- world

void GlRenderer::CollectWorld(const GameObject& object, const Placement& parent, const PoseContext& pose) {
    if (!object.ActiveSelf()) return;
    // Composed exactly as Transform composes world placement.
    const Transform& t = object.transform;
    Placement at{parent.position + parent.rotation * Scale(parent.scale, t.LocalPosition()),
                 (parent.rotation * t.LocalRotation()).Normalized(), Scale(parent.scale, t.LocalScale())};
    if (object.Parent() == nullptr) at.rotation = t.LocalRotation();

    // A character's motions pose its parts at draw time only: the scene's transforms, and so
    // the game's state, never change for them.
    PoseContext inner = pose;
    if (const Animator* anim = object.GetComponent<Animator>(); anim && anim->enabled) {
        inner.motions = anim->ActiveMotions();
        inner.animated = true;
        // Characters out of step with each other, the same way every frame.
        inner.identity = static_cast<std::uint32_t>(reinterpret_cast<uintptr_t>(&object) >> 4);
        inner.seconds = static_cast<float>(scene_->time.time) + Hash01(inner.identity, 11) * 3.0f;
        if (!anim->carryTag.empty()) {
            int carried = 0;
            for (const GameObject* child : object.Children())
                if (child->ActiveSelf() && child->tag == anim->carryTag) ++carried;
            Seen& seen = Remember(&object);
            if (seen.carried >= 0 && seen.carried != carried) seen.changedAt = scene_->time.time;
            seen.carried = carried;
            inner.sinceCarryChange = static_cast<float>(scene_->time.time - seen.changedAt);
        }
    }
    if (inner.animated) {
        if (const BodyPart* part = object.GetComponent<BodyPart>(); part && part->enabled) {
            PartPose p = BodyPart::Pose(part->part, inner.motions, inner.seconds);
            if (!p.IsRest()) {
                at.position = at.position + parent.rotation * Scale(parent.scale, p.offset * part->amount);
                at.rotation = (at.rotation * Quat::Euler(p.euler * part->amount)).Normalized();
            }
            // A squash and stretch when a dish is taken or served: down and wide, then back.
            constexpr float kPunch = 0.32f;
            if (part->part == BodyPartKind::Root && inner.sinceCarryChange < kPunch) {
                float k = inner.sinceCarryChange / kPunch;
                float e = std::sin(k * kPi * 2.0f) * (1.0f - k) * part->amount;
                at.scale = Scale(at.scale, Vec3{1.0f + 0.14f * e, 1.0f - 0.18f * e, 1.0f + 0.14f * e});
            }
        }
    }

    for (const auto& owned : object.Components()) {
        const Component* c = owned.get();
        if (!c->enabled) continue;
        if (auto* mr = dynamic_cast<const MeshRenderer*>(c)) {
            const LookVariant* look = object.GetComponent<LookVariant>();
            std::optional<Color> variant;
            if (look && look->enabled && !look->colors.empty()) {
                auto pick = static_cast<size_t>(Hash01(inner.identity, static_cast<std::uint32_t>(look->key) + 101) * 65535.0f);
                variant = look->colors[pick % look->colors.size()];
                if (variant->a <= 0) continue;
            }
            if (auto* filter = object.GetComponent<MeshFilter>()) AddMesh(at, filter->CurrentMesh(), *mr, variant);
        } else if (auto* smr = dynamic_cast<const SkinnedMeshRenderer*>(c)) {
            std::shared_ptr<const Mesh> mesh = smr->SharedMesh();
            if (mesh) AddMesh(at, *mesh, *smr);
        } else if (auto* sprite = dynamic_cast<const SpriteRenderer*>(c)) {
            AddSprite(*sprite, at);
        } else if (auto* text = dynamic_cast<const WorldText*>(c)) {
            AddWorldText(*text, at);
        } else if (auto* effect = dynamic_cast<const ParticleEffect*>(c)) {
            if (effect->IsPlaying()) {
                AddParticles(*effect, at);
                if (effect->onScreen) screenEffects_.push_back(effect);
            }
            if (!effect->burstOnTag.empty()) {
                Seen& seen = Remember(effect);
                if (seen.tagKnown && seen.tag != object.tag && object.tag == effect->burstOnTag)
                    bursts_.push_back({at.position, effect->color, std::clamp(effect->count, 0, 200), scene_->time.time,
                                       std::max(effect->duration, 0.05f),
                                       static_cast<std::uint32_t>(reinterpret_cast<uintptr_t>(effect) >> 4) ^
                                           static_cast<std::uint32_t>(frame_)});
                seen.tag = object.tag;
                seen.tagKnown = true;
            }
        } else if (auto* shadow = dynamic_cast<const BlobShadow*>(c)) {
            AddShadow(at.position, shadow->radius * std::max(std::fabs(at.scale.x), std::fabs(at.scale.z)), shadow->opacity);
        }
    }
    for (const GameObject* child : object.Children()) CollectWorld(*child, at, inner);
}

void GlRenderer::AddMesh(const Placement& at, const Mesh& mesh, const Renderer& renderer, std::optional<Color> color) {
    GpuMesh* gpu = meshes_->Get(mesh);
    if (!gpu) return;
    Vec3 scale{SafeScale(at.scale.x), SafeScale(at.scale.y), SafeScale(at.scale.z)};
    Vec3 position = at.position;
    Vec3 center = position + at.rotation * Scale(scale, gpu->bounds.center);
    float maxScale = std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
    float radius = gpu->radius * maxScale;
    for (const auto& p : planes_) {
        float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (p[0] * center.x + p[1] * center.y + p[2] * center.z + p[3] < -radius * len) {
            ++stats_.culled;
            return;
        }
    }
    const Material& material = renderer.SharedMaterial();
    if (!color) color = renderer.EffectiveColor();
    MeshItem item;
    item.mesh = gpu;
    item.texture = material.texture ? textures_.MaterialTexture(material.texture->name) : 0;
    if (item.texture == textures_.White()) item.texture = 0;
    item.repeat = material.texture && material.texture->wrapMode == WrapMode::Repeat;
    item.mirrored = ((scale.x < 0) != (scale.y < 0)) != (scale.z < 0);
    item.depth = Dot(center - cameraPosition_, cameraForward_);
    item.radius = radius;
    item.instance = {{position.x, position.y, position.z, 0},
                     {at.rotation.x, at.rotation.y, at.rotation.z, at.rotation.w},
                     {scale.x, scale.y, scale.z, 0},
                     {color->r, color->g, color->b, color->a}};
    (color->a < 0.999f ? transparent_ : opaque_).push_back(item);
}

void GlRenderer::AddShadow(Vec3 at, float radius, float opacity) {
    if (radius <= 0 || opacity <= 0) return;
    float r = radius;
    float y = at.y + 0.015f;
    Vec3 corners[4] = {{at.x - r, y, at.z - r}, {at.x + r, y, at.z - r}, {at.x + r, y, at.z + r}, {at.x - r, y, at.z + r}};
    const float uv[4] = {0, 0, 1, 1};
    const float params[4] = {3, 0, 0, 0};  // a disc that fades to its rim
    size_t first = worldScratch_.size();
    PushQuad(worldScratch_, corners, uv, {0.12f, 0.07f, 0.03f, opacity}, {}, params);
    // Drawn before anything standing on it.
    worldItems_.push_back({Dot(at - cameraPosition_, cameraForward_) + 1000.0f, textures_.White(), first, 4});
}

void GlRenderer::AddSprite(const SpriteRenderer& sprite, const Placement& at) {
    // A display with no picture (an order not taken yet) shows nothing.
    if (sprite.sprite.empty()) return;
    Picture picture = textures_.SpritePicture(sprite.sprite);
    Vec2 h = sprite.size * 0.5f;
    Vec3 local[4] = {{-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}};
    Vec3 corners[4];
    for (int k = 0; k < 4; ++k) corners[k] = at.position + at.rotation * Scale(at.scale, local[k]);
    const float uv[4] = {0, 0, 1, 1};
    float params[4] = {0, 0, 0, 0};
    Vec2 size = sprite.size;
    if (picture.kind == PictureKind::RoundedRect) {
        params[0] = 2;
        params[1] = 0.2f * std::min(size.x, size.y);
    } else if (picture.kind == PictureKind::Circle) {
        params[0] = 2;
        params[1] = 0.5f * std::min(size.x, size.y);
    }
    params[2] = size.x;
    params[3] = size.y;
    unsigned int texture = picture.kind == PictureKind::Texture ? picture.texture : textures_.White();
    const float depth = Dot(at.position - cameraPosition_, cameraForward_);
    if (sprite.bubble) AddBubble(sprite, at, depth);
    size_t first = worldScratch_.size();
    PushQuad(worldScratch_, corners, uv, sprite.color, {}, params);
    worldItems_.push_back({depth, texture, first, 4});
}

void GlRenderer::AddWorldText(const WorldText& text, const Placement& at) {
    if (text.text.empty() || text.fontSize <= 0) return;
    textScratch_.clear();
    text_.Layout(text.text, text.fontSize, text.alignment, 0, FontFace::Bold, textScratch_);
    if (textScratch_.empty()) return;
    // Light labels get a dark rim so they read over any floor.
    bool rim = Luminance(text.color) > 0.5f;
    Color outline{0.1f, 0.08f, 0.08f, 0.85f * text.color.a};
    const float params[4] = {1, rim ? 0.22f : 0.0f, 0, 0};
    size_t first = worldScratch_.size();
    for (const TextQuad& q : textScratch_) {
        Vec3 local[4] = {{q.x0, q.y0, 0}, {q.x1, q.y0, 0}, {q.x1, q.y1, 0}, {q.x0, q.y1, 0}};
        Vec3 corners[4];
        for (int k = 0; k < 4; ++k) corners[k] = at.position + at.rotation * Scale(at.scale, local[k]);
        const float uv[4] = {q.u0, q.v0, q.u1, q.v1};
        PushQuad(worldScratch_, corners, uv, text.color, outline, params);
    }
    worldItems_.push_back({Dot(at.position - cameraPosition_, cameraForward_), textures_.White(), first,
                           worldScratch_.size() - first});
}

void GlRenderer::AddParticles(const ParticleEffect& effect, const Placement& at) {
    const float duration = std::max(effect.duration, 1e-3f);
    const float t = Clamp(effect.Elapsed(), 0.0f, duration);
    const float scale = std::max(std::fabs(at.scale.x), std::max(std::fabs(at.scale.y), std::fabs(at.scale.z)));
    // The seed changes with every play, so two bursts of one effect differ.
    const auto seed = static_cast<std::uint32_t>(reinterpret_cast<uintptr_t>(&effect) >> 4) * 31u +
                      static_cast<std::uint32_t>(effect.PlayCount());
    size_t first = worldScratch_.size();
    AddBurstQuads(at.position, scale, t, duration, std::clamp(effect.count, 0, 500), effect.color, seed);
    if (worldScratch_.size() > first)
        worldItems_.push_back({Dot(at.position - cameraPosition_, cameraForward_), textures_.White(), first,
                               worldScratch_.size() - first});
}

void GlRenderer::AddBurstQuads(Vec3 position, float scale, float t, float duration, int count, Color color,
                               std::uint32_t seed) {
    const float progress = t / duration;
    const float fade = 1.0f - progress * progress;
    for (int i = 0; i < count; ++i) {
        auto k = static_cast<std::uint32_t>(i);
        float angle = Hash01(seed, k * 4) * 2.0f * kPi;
        float up = 0.35f + 0.65f * Hash01(seed, k * 4 + 1);
        float speed = (2.0f + 2.5f * Hash01(seed, k * 4 + 2)) * scale;
        Vec3 dir = Normalized(Vec3{std::cos(angle) * (1.0f - up * 0.6f), up, std::sin(angle) * (1.0f - up * 0.6f)});
        Vec3 p = position + dir * (speed * t) + Vec3{0, -4.0f * scale * t * t * 0.5f, 0};
        float size = (0.05f + 0.05f * Hash01(seed, k * 4 + 3)) * scale * (1.0f - 0.5f * progress);
        // Confetti: each particle the effect's colour, some lighter, some round, some square.
        float light = 0.45f * Hash01(seed + 7, k);
        Color c{color.r + (1.0f - color.r) * light, color.g + (1.0f - color.g) * light,
                color.b + (1.0f - color.b) * light, color.a * fade};
        Vec3 r = cameraRight_ * size, u = cameraUp_ * size;
        Vec3 corners[4] = {p - r - u, p + r - u, p + r + u, p - r + u};
        const float uv[4] = {0, 0, 1, 1};
        const float params[4] = {2, i % 2 ? 1.0f : 0.15f, 2.0f, 2.0f};
        PushQuad(worldScratch_, corners, uv, c, {}, params);
    }
}

void GlRenderer::AddScreenConfetti(const ParticleEffect& effect) {
    const float duration = std::max(effect.duration, 1e-3f);
    const float t = Clamp(effect.Elapsed(), 0.0f, duration);
    const float fade = Clamp((duration - t) / (0.3f * duration), 0.0f, 1.0f);
    const auto seed = static_cast<std::uint32_t>(reinterpret_cast<uintptr_t>(&effect) >> 4) * 17u +
                      static_cast<std::uint32_t>(effect.PlayCount());
    const Color palette[5] = {effect.color, {1, 0.85f, 0.2f, 1}, {0.35f, 0.75f, 1, 1}, {1, 0.4f, 0.55f, 1}, {0.5f, 0.9f, 0.4f, 1}};
    const float w = static_cast<float>(hudWidth_), h = static_cast<float>(hudHeight_);
    const int count = std::clamp(effect.count * 3, 0, 240);
    for (int i = 0; i < count; ++i) {
        auto k = static_cast<std::uint32_t>(i);
        // Thrown up from below both edges, then falling and drifting, each piece spinning.
        bool left = i % 2 == 0;
        float vx = (left ? 1.0f : -1.0f) * (150.0f + 450.0f * Hash01(seed, k * 5));
        float vy = 900.0f + 900.0f * Hash01(seed, k * 5 + 1);
        float x = (left ? 0.0f : w) + vx * t + 30.0f * std::sin(t * 6.0f + static_cast<float>(i));
        float y = h * 0.15f + vy * t - 0.5f * 1600.0f * t * t;
        float size = 9.0f + 9.0f * Hash01(seed, k * 5 + 2);
        float spin = t * (4.0f + 6.0f * Hash01(seed, k * 5 + 3)) + static_cast<float>(i);
        float cx = std::cos(spin) * size, sy = 0.55f * size;
        Color c = palette[i % 5];
        c.a = fade;
        Vec3 corners[4] = {{x - cx, y - sy, 0}, {x + cx, y - sy, 0}, {x + cx, y + sy, 0}, {x - cx, y + sy, 0}};
        const float uv[4] = {0, 0, 1, 1};
        const float params[4] = {2, 0.0f, 2.0f * std::fabs(cx) + 1.0f, 2.0f * sy};
        PushQuad(quadVertices_, corners, uv, c, {}, params);
    }
    AppendRun(hudRuns_, textures_.White(), static_cast<size_t>(count));
}

GlRenderer::Seen& GlRenderer::Remember(const void* key) {
    Seen& s = seen_[key];
    s.frame = frame_;
    return s;
}

void GlRenderer::AddBubble(const SpriteRenderer& sprite, const Placement& at, float depth) {
    Seen& seen = Remember(&sprite);
    if (seen.sprite != sprite.sprite) {
        seen.sprite = sprite.sprite;
        seen.spriteSince = scene_->time.time;
    }
    const float r = 0.68f * std::max(sprite.size.x, sprite.size.y);
    auto corners = [&](float radius, Vec2 centre, Vec3 out[4]) {
        Vec3 local[4] = {{centre.x - radius, centre.y - radius, 0}, {centre.x + radius, centre.y - radius, 0},
                         {centre.x + radius, centre.y + radius, 0}, {centre.x - radius, centre.y + radius, 0}};
        for (int k = 0; k < 4; ++k) out[k] = at.position + at.rotation * Scale(at.scale, local[k]);
    };
    const float uv[4] = {0, 0, 1, 1};
    const float circle[4] = {2, 1.0f, 2.0f, 2.0f};
    size_t first = worldScratch_.size();
    Vec3 c[4];
    // The bubble's tail points down at the head.
    corners(r * 0.3f, {0.35f * r, -0.85f * r}, c);
    PushQuad(worldScratch_, c, uv, *sprite.bubble, {}, circle);
    corners(r, {0, 0}, c);
    PushQuad(worldScratch_, c, uv, *sprite.bubble, {}, circle);
    if (sprite.patienceSeconds > 0) {
        float left = 1.0f - static_cast<float>(scene_->time.time - seen.spriteSince) / sprite.patienceSeconds;
        left = Clamp(left, 0.0f, 1.0f);
        Color ring{0.95f + (0.3f - 0.95f) * left, 0.25f + (0.8f - 0.25f) * left, 0.2f + (0.3f - 0.2f) * left, 1};
        const int dots = 32;
        int shown = static_cast<int>(std::ceil(left * dots));
        for (int i = 0; i < shown; ++i) {
            // Clockwise from the top, as a clock's hand runs.
            float a = 0.5f * kPi - 2.0f * kPi * (static_cast<float>(i) + 0.5f) / dots;
            corners(0.12f * r, {std::cos(a) * r * 1.08f, std::sin(a) * r * 1.08f}, c);
            PushQuad(worldScratch_, c, uv, ring, {}, circle);
        }
    }
    worldItems_.push_back({depth + 0.05f, textures_.White(), first, worldScratch_.size() - first});
}

void GlRenderer::FlushWorldQuads() {
    // Far to near, so that see-through edges blend over what is behind them.
    std::stable_sort(worldItems_.begin(), worldItems_.end(),
                     [](const WorldQuadItem& a, const WorldQuadItem& b) { return a.depth > b.depth; });
    for (const WorldQuadItem& item : worldItems_) {
        quadVertices_.insert(quadVertices_.end(), worldScratch_.begin() + static_cast<std::ptrdiff_t>(item.first),
                             worldScratch_.begin() + static_cast<std::ptrdiff_t>(item.first + item.count));
        AppendRun(worldRuns_, item.texture, item.count / 4);
    }
}

// ---------------------------------------------------------------- HUD

void GlRenderer::CollectHud(const GameObject& object) {
    if (!object.ActiveSelf()) return;
    const RectElement* rect = object.GetComponent<RectElement>();
    if (rect && rect->enabled) {
        Vec3 p = object.transform.Position();
        Vec2 center{p.x, p.y};
        Vec2 size = rect->ScaledSize();
        const UiButton* button = object.GetComponent<UiButton>();
        if (button && !button->enabled) button = nullptr;
        // Buttons answer the pointer: dimmed when they cannot be pressed, darker while held.
        float shade = 1.0f;
        if (button && !button->interactable) shade = 0.6f;
        else if (button && static_cast<const void*>(button) == pressedButton_) shade = 0.82f;
        const UiImage* image = object.GetComponent<UiImage>();
        if (image && image->enabled) {
            HudRect(center, size, Shade(image->color, shade), image->sprite);
        } else if (button && !button->sprite.empty()) {
            HudRect(center, size, Shade(button->color, shade), button->sprite);
        }
        if (const UiText* text = object.GetComponent<UiText>(); text && text->enabled && !text->text.empty()) {
            float scaleY = std::fabs(object.transform.LossyScale().y);
            HudText(text->text, center, size, text->fontSize * scaleY, text->color, static_cast<int>(text->alignment));
        }
    }
    for (const GameObject* child : object.Children()) CollectHud(*child);
}

void GlRenderer::HudRect(Vec2 center, Vec2 size, Color color, const std::string& sprite) {
    if (size.x <= 0 || size.y <= 0 || color.a <= 0) return;
    Vec2 h = size * 0.5f;
    Vec3 corners[4] = {{center.x - h.x, center.y - h.y, 0}, {center.x + h.x, center.y - h.y, 0},
                       {center.x + h.x, center.y + h.y, 0}, {center.x - h.x, center.y + h.y, 0}};
    const float uv[4] = {0, 0, 1, 1};
    float params[4] = {2, 0, size.x, size.y};
    unsigned int texture = textures_.White();
    if (sprite.empty()) {
        // Plain panels get softly rounded corners; thin bars stay nearly square.
        params[1] = std::min(12.0f, 0.2f * std::min(size.x, size.y));
    } else {
        Picture picture = textures_.SpritePicture(sprite);
        if (picture.kind == PictureKind::Texture) {
            params[0] = 0;
            texture = picture.texture;
        } else if (picture.kind == PictureKind::Circle) {
            params[1] = 0.5f * std::min(size.x, size.y);
        } else {
            params[1] = std::min(24.0f, 0.3f * std::min(size.x, size.y));
        }
    }
    PushQuad(quadVertices_, corners, uv, color, {}, params);
    AppendRun(hudRuns_, texture, 1);
}

void GlRenderer::HudText(const std::string& text, Vec2 center, Vec2 size, float lineHeight, Color color, int alignment) {
    if (lineHeight <= 0 || color.a <= 0) return;
    auto align = static_cast<TextAlignment>(alignment);
    textScratch_.clear();
    text_.Layout(text, lineHeight, align, size.x, FontFace::Bold, textScratch_);
    if (textScratch_.empty()) return;
    float x = align == TextAlignment::Left ? center.x - size.x * 0.5f
                                           : (align == TextAlignment::Right ? center.x + size.x * 0.5f : center.x);
    bool rim = Luminance(color) > 0.5f;
    const float params[4] = {1, rim ? std::min(text_.OutlineWidth(1.6f, lineHeight, FontFace::Bold), 0.4f) : 0.0f, 0, 0};
    Color outline{0.12f, 0.1f, 0.12f, 0.75f * color.a};
    for (const TextQuad& q : textScratch_) {
        Vec3 corners[4] = {{x + q.x0, center.y + q.y0, 0}, {x + q.x1, center.y + q.y0, 0},
                           {x + q.x1, center.y + q.y1, 0}, {x + q.x0, center.y + q.y1, 0}};
        const float uv[4] = {q.u0, q.v0, q.u1, q.v1};
        PushQuad(quadVertices_, corners, uv, color, outline, params);
    }
    // Text reads the font atlas only: it joins the run of whatever picture came before.
    AppendRun(hudRuns_, hudRuns_.empty() ? textures_.White() : hudRuns_.back().texture, textScratch_.size());
}

void GlRenderer::PushQuad(std::vector<QuadVertex>& out, const Vec3 corners[4], const float uv[4], Color color,
                          Color outline, const float params[4]) {
    const float us[4] = {uv[0], uv[2], uv[2], uv[0]};
    const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
    for (int k = 0; k < 4; ++k) {
        QuadVertex v;
        v.position[0] = corners[k].x;
        v.position[1] = corners[k].y;
        v.position[2] = corners[k].z;
        v.uv[0] = us[k];
        v.uv[1] = vs[k];
        v.color[0] = Byte(color.r);
        v.color[1] = Byte(color.g);
        v.color[2] = Byte(color.b);
        v.color[3] = Byte(color.a);
        v.outline[0] = Byte(outline.r);
        v.outline[1] = Byte(outline.g);
        v.outline[2] = Byte(outline.b);
        v.outline[3] = Byte(outline.a);
        for (int p = 0; p < 4; ++p) v.params[p] = params[p];
        out.push_back(v);
    }
}

void GlRenderer::AppendRun(std::vector<QuadRun>& runs, unsigned int texture, size_t quads) {
    if (quads == 0) return;
    size_t firstQuad = quadVertices_.size() / 4 - quads;
    if (!runs.empty() && runs.back().texture == texture && runs.back().firstQuad + runs.back().quadCount == firstQuad) {
        runs.back().quadCount += quads;
        return;
    }
    runs.push_back({texture, firstQuad, quads});
}

}  // namespace eng
