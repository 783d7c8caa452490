#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/BoundingBox.h"
#include "engine/render/Mesh.h"
#include "engine/render/draw/DrawList.h"

namespace eng {

/// A mesh uploaded to GL: its own vertex and index buffers, and a vertex array that also
/// reads per-instance data from the renderer's instance buffer.
struct GpuMesh : DrawMesh {
    unsigned int vao = 0;
    unsigned int vertexBuffer = 0;
    unsigned int indexBuffer = 0;
    int indexCount = 0;
    bool shortIndices = false;
    std::uint64_t hash = 0;
    int users = 0;        // mesh records pointing here
    std::uint64_t lastUsedFrame = 0;
    Mesh copy;            // to tell identical contents apart from a hash collision
};

/// Uploads meshes once and keeps them while they are drawn. Meshes are found by address;
/// each frame the first lookup of an address compares the mesh with the copy taken at upload,
/// so code that edits a mesh in place (a per-object copy whose UVs are rewritten) gets it
/// uploaded again. Meshes with equal contents share one upload, so per-object copies that
/// were never changed still draw as one instanced batch. Needs a current GL context.
class GlMeshCache {
public:
    /// Called with the vertex array bound, once per new upload: sets up the instance attributes.
    using InstanceLayout = void (*)(unsigned int instanceBuffer);

    GlMeshCache(unsigned int instanceBuffer, InstanceLayout layout) : instanceBuffer_(instanceBuffer), layout_(layout) {}
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    /// Starts a frame: lookups in it compare each address once.
    void BeginFrame(std::uint64_t frame) { frame_ = frame; }
    /// The upload for a mesh; nullptr for an empty or malformed one (nothing to draw).
    GpuMesh* Get(const Mesh& mesh);
    /// Frees uploads and records not used for `frames` frames.
    void Collect(std::uint64_t frames);
    void Release();

    size_t UploadCount() const { return gpu_.size(); }
    /// Uploads made so far (for tests: a mesh edited in place is uploaded again).
    std::uint64_t UploadsMade() const { return uploadsMade_; }

private:
    struct Record {
        GpuMesh* gpu = nullptr;
        std::uint64_t checkedFrame = 0;
        Mesh snapshot;
    };
    GpuMesh* Find(const Mesh& mesh);
    GpuMesh* Upload(const Mesh& mesh, std::uint64_t hash);
    void Drop(GpuMesh* gpu);

    unsigned int instanceBuffer_;
    InstanceLayout layout_;
    std::uint64_t frame_ = 1;
    std::uint64_t uploadsMade_ = 0;
    std::unordered_map<const Mesh*, Record> records_;
    std::unordered_multimap<std::uint64_t, std::unique_ptr<GpuMesh>> gpu_;
};

}  // namespace eng
