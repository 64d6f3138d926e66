#include "view/FaceRecording.h"

#include <GL/gl.h>

#include <cstring>

namespace qmo {
namespace {

// The filled part of each table, in a fixed order, each after its count.
template <typename F>
void ForEachFilledPart(const MeshStore& s, F&& part) {
    auto table = [&](const auto& t) {
        const int32_t n = t.Count();
        part(&n, sizeof n);
        part(t.Data(), sizeof(*t.Data()) * static_cast<size_t>(n));
    };
    table(s.vert);
    table(s.vtnm);
    table(s.fvrt);
    table(s.face);
}

}  // namespace

void SendFace(const MeshStore& s, int32_t i) {
    const FaceRecord& f = s.face[i];
    // A three-corner polygon is drawn as a triangle: the same picture, but GL can merge
    // consecutive triangles into one draw, which a polygon each cannot.
    glBegin(f.fvrtCount == 3 ? GL_TRIANGLES : GL_POLYGON);
    const Vec3& n = s.vtnm[f.normalIndex];
    glNormal3f(n.x, n.y, n.z);
    for (int32_t k = f.fvrtCount - 1; k >= 0; --k) {
        const FvrtRecord& r = s.fvrt[f.firstFvrt + k];
        glTexCoord2f(r.u, r.v);
        const Vec3& p = s.vert[r.vertexIndex];
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
}

void FaceRecording::SendFaces(const MeshStore& s, const Run& run) {
    for (int32_t i = run.first; i >= run.last; --i)
        if (s.FaceDrawable(i)) SendFace(s, i);
}

void FaceRecording::Send(const MeshStore& s, const Run& run) const {
    if (run.corners == 0) {
        SendFaces(s, run);
        return;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, xyz_.data());
    glNormalPointer(GL_FLOAT, 0, normals_.data());
    glTexCoordPointer(2, GL_FLOAT, 0, uvs_.data());
    glDrawArrays(GL_TRIANGLES, run.firstCorner, run.corners);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

bool FaceRecording::Matches(const MeshStore& s) const {
    if (!valid_) return false;
    size_t at = 0;
    bool same = true;
    ForEachFilledPart(s, [&](const void* p, size_t n) {
        same = same && at + n <= recorded_.size() && std::memcmp(recorded_.data() + at, p, n) == 0;
        at += n;
    });
    return same && at == recorded_.size();
}

const std::vector<FaceRecording::Run>& FaceRecording::RunsFor(const MeshStore& s) {
    if (!Matches(s)) Record(s);
    return runs_;
}

void FaceRecording::Record(const MeshStore& s) {
    Release();
    recorded_.clear();
    ForEachFilledPart(s, [&](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        recorded_.insert(recorded_.end(), b, b + n);
    });
    for (int32_t i = s.face.Count() - 1; i >= 0; --i) {
        if (!s.FaceDrawable(i)) continue;  // an index outside the filled tables is never followed
        if (!runs_.empty() && runs_.back().material == s.face[i].material)
            runs_.back().last = i;
        else
            runs_.push_back({s.face[i].material, i, i, 0, 0});
    }
    // Each run's corners as SendFace sends them; a run with a face of other than three
    // corners keeps none and is sent face by face.
    for (Run& run : runs_) {
        run.firstCorner = static_cast<int32_t>(uvs_.size() / 2);
        bool triangles = true;
        for (int32_t i = run.first; i >= run.last && triangles; --i)
            triangles = !s.FaceDrawable(i) || s.face[i].fvrtCount == 3;
        for (int32_t i = run.first; i >= run.last && triangles; --i) {
            if (!s.FaceDrawable(i)) continue;
            const FaceRecord& f = s.face[i];
            const Vec3& n = s.vtnm[f.normalIndex];
            for (int32_t k = f.fvrtCount - 1; k >= 0; --k) {
                const FvrtRecord& r = s.fvrt[f.firstFvrt + k];
                const Vec3& p = s.vert[r.vertexIndex];
                xyz_.insert(xyz_.end(), {p.x, p.y, p.z});
                normals_.insert(normals_.end(), {n.x, n.y, n.z});
                uvs_.insert(uvs_.end(), {r.u, r.v});
                ++run.corners;
            }
        }
    }
    valid_ = true;
}

void FaceRecording::Release() {
    runs_.clear();
    xyz_.clear();
    normals_.clear();
    uvs_.clear();
    valid_ = false;
}

}  // namespace qmo
