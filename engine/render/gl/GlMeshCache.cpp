/*
 * Maps meshes to GL uploads in two layers. Records, keyed by mesh address, remember a snapshot and
 * point at an upload; uploads, keyed by content hash, own the GL objects and count the records
 * that use them. Get answers from the record when it can, otherwise Find searches for equal
 * contents and Upload creates what is not there. Collect later removes stale records first and
 * then unused uploads.
 */
#include "engine/render/gl/GlMeshCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/gl/GlApi.h"

namespace eng {

namespace {

template <class T>
bool SameData(const std::vector<T>& a, const std::vector<T>& b) {
    // Compares raw bytes, so 0.0 and -0.0 count as different, which costs at most an extra upload.
    // The empty test keeps null data pointers away from memcmp.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameMesh(const Mesh& a, const Mesh& b) {
    return SameData(a.vertices, b.vertices) && SameData(a.normals, b.normals) && SameData(a.uv, b.uv) &&
           SameData(a.triangles, b.triangles);
}

template <class T>
void HashData(std::uint64_t& h, const std::vector<T>& v) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(v.data());
    const size_t n = v.size() * sizeof(T);
    for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    // Mixing in the byte count marks where one array ends, so bytes moved from one array to the
    // next change the hash.
    h = (h ^ n) * 1099511628211ull;
}

std::uint64_t HashMesh(const Mesh& m) {
    std::uint64_t h = 14695981039346656037ull;
    HashData(h, m.vertices);
    HashData(h, m.normals);
    HashData(h, m.uv);
    HashData(h, m.triangles);
    return h;
}

struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
};

}  // namespace

// Deletes no GL objects; Release does that and must run earlier, while the context is current.
GlMeshCache::~GlMeshCache() = default;

GpuMesh* GlMeshCache::Get(const Mesh& mesh) {
    auto it = records_.find(&mesh);
    // A null result is reused as well. An edit made after this frame's first lookup is noticed in
    // the next frame.
    if (it != records_.end() && it->second.checkedFrame == frame_) return it->second.gpu;
    if (it != records_.end() && SameMesh(it->second.snapshot, mesh)) {
        it->second.checkedFrame = frame_;
        if (it->second.gpu) it->second.gpu->lastUsedFrame = frame_;
        return it->second.gpu;
    }
    // New address, or the mesh there changed.
    if (it == records_.end()) it = records_.emplace(&mesh, Record{}).first;
    Record& r = it->second;
    // The old upload is only let go, not deleted, so it can be found again by content until
    // Collect removes it.
    if (r.gpu) {
        --r.gpu->users;
        r.gpu = nullptr;
    }
    // Stored even for a malformed mesh, so its null result stands without another validation until
    // the contents change.
    r.snapshot = mesh;
    r.checkedFrame = frame_;
    r.gpu = Find(mesh);
    if (r.gpu) {
        ++r.gpu->users;
        r.gpu->lastUsedFrame = frame_;
    }
    return r.gpu;
}

GpuMesh* GlMeshCache::Find(const Mesh& mesh) {
    const size_t n = mesh.vertices.size();
    // Upload relies on these checks: it reads vertex 0, takes one normal per vertex and may narrow
    // the indices. Texture coordinates are not required; missing ones become a default Vec2.
    if (n == 0 || mesh.triangles.empty() || mesh.normals.size() != n) return nullptr;
    for (uint32_t index : mesh.triangles)
        if (index >= n) return nullptr;
    std::uint64_t hash = HashMesh(mesh);
    auto range = gpu_.equal_range(hash);
    // Equal hashes do not prove equal meshes, so each candidate's contents are compared.
    for (auto it = range.first; it != range.second; ++it)
        if (SameMesh(it->second->copy, mesh)) return it->second.get();
    return Upload(mesh, hash);
}

GpuMesh* GlMeshCache::Upload(const Mesh& mesh, std::uint64_t hash) {
    auto gpu = std::make_unique<GpuMesh>();
    gpu->hash = hash;
    gpu->copy = mesh;
    const size_t n = mesh.vertices.size();
    std::vector<Vertex> vertices(n);
    Vec3 lo = mesh.vertices[0], hi = mesh.vertices[0];
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = mesh.vertices[i];
        const Vec3& nn = mesh.normals[i];
        Vec2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vec2{};
        vertices[i] = {{p.x, p.y, p.z}, {nn.x, nn.y, nn.z}, {uv.x, uv.y}};
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    gpu->bounds = BoundingBox::FromMinMax(lo, hi);
    // Measures to the farthest vertex, which can be tighter than the box's half diagonal: for
    // points at ±1 on each axis it is 1 rather than about 1.73.
    for (const Vec3& p : mesh.vertices) gpu->radius = std::max(gpu->radius, (p - gpu->bounds.center).Length());

    glGenVertexArrays(1, &gpu->vao);
    // Bound before the buffers, because the vertex array records the attribute pointers and the
    // index buffer binding made from here on.
    glBindVertexArray(gpu->vao);
    glGenBuffers(1, &gpu->vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gpu->vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));

    glGenBuffers(1, &gpu->indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->indexBuffer);
    gpu->indexCount = static_cast<int>(mesh.triangles.size());
    // With 65535 vertices the highest index is 65534, which still fits 16 bits. A mesh of 36
    // indices then takes 72 bytes instead of 144.
    gpu->shortIndices = n <= 65535;
    if (gpu->shortIndices) {
        std::vector<std::uint16_t> shorts(mesh.triangles.begin(), mesh.triangles.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shorts.size() * 2), shorts.data(), GL_STATIC_DRAW);
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles.size() * 4), mesh.triangles.data(),
                     GL_STATIC_DRAW);
    }
    // The callback may bind another array buffer: the attributes above already recorded theirs
    // when their pointers were set.
    if (layout_) layout_(instanceBuffer_);
    glBindVertexArray(0);
    ++uploadsMade_;
    // The map owns the object, but its address survives rehashing, so records can hold this raw
    // pointer until the entry is erased.
    GpuMesh* raw = gpu.get();
    gpu_.emplace(hash, std::move(gpu));
    return raw;
}

void GlMeshCache::Drop(GpuMesh* gpu) {
    glDeleteVertexArrays(1, &gpu->vao);
    glDeleteBuffers(1, &gpu->vertexBuffer);
    glDeleteBuffers(1, &gpu->indexBuffer);
}

void GlMeshCache::Collect(std::uint64_t frames) {
    for (auto it = records_.begin(); it != records_.end();) {
        // With frames = 3600 at frame 4000, a record last checked at 399 goes and one checked at
        // 400 stays. The key is not dereferenced, so the mesh itself may already be gone.
        if (frame_ - it->second.checkedFrame > frames) {
            if (it->second.gpu) --it->second.gpu->users;
            it = records_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = gpu_.begin(); it != gpu_.end();) {
        if (it->second->users <= 0 && frame_ - it->second->lastUsedFrame > frames) {
            Drop(it->second.get());
            it = gpu_.erase(it);
        } else {
            ++it;
        }
    }
}

// Every pointer returned by Get is invalid afterwards. Needs the GL context to be current.
void GlMeshCache::Release() {
    for (auto& [hash, gpu] : gpu_) Drop(gpu.get());
    gpu_.clear();
    records_.clear();
}

}  // namespace eng
