#pragma once
// The one model the system shows: four fixed tables of records and their counts.
// Nothing grows or moves; a new model reuses the slots and a clear only resets counts.
#include <cstddef>
#include <cstdint>
#include <string>

// g++ announces AddressSanitizer with __SANITIZE_ADDRESS__, clang only through
// __has_feature; both must poison.
#if defined(__SANITIZE_ADDRESS__)
#define QMO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QMO_ASAN 1
#endif
#endif

#if defined(QMO_ASAN)
#include <sanitizer/asan_interface.h>
#define QMO_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QMO_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QMO_POISON(p, n) ((void)(p), (void)(n))
#define QMO_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace qmo {

using MaterialNumber = int32_t;

struct Vec3 {
    float x, y, z;
};

struct FvrtRecord {
    int32_t vertexIndex;
    int32_t vertexAttr;  // an unsigned 16-bit value; carried, never interpreted
    float u;
    float v;
};

struct FaceRecord {
    int32_t normalIndex;
    int32_t reserved1;
    MaterialNumber material;
    int32_t firstFvrt;
    int32_t fvrtCount;
    int32_t reserved2;
    int32_t stamp;
};

// The records are also the dump file layouts.
static_assert(sizeof(Vec3) == 12);
static_assert(sizeof(FvrtRecord) == 16);
static_assert(sizeof(FaceRecord) == 28);

constexpr int32_t kFaceStamp = 0x7F0096FF;

// True when the tables' unused slots are poisoned (AddressSanitizer builds).
#if defined(QMO_ASAN)
constexpr bool kTablesPoisoned = true;
#else
constexpr bool kTablesPoisoned = false;
#endif

// A fixed array of slots and the count in use. Slots at or past the count keep what
// an earlier model left there; in AddressSanitizer builds they are poisoned so that
// an index past the count is caught even though it is inside the array.
template <typename T, int32_t Capacity>
class Table {
public:
    static constexpr int32_t kCapacity = Capacity;

    explicit Table(const char* name) : name_(name) { Repoison(); }
    ~Table() { QMO_UNPOISON(slots_, sizeof slots_); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    int32_t Count() const { return count_; }
    bool Full() const { return count_ >= Capacity; }
    // Throws ETableFull naming the table when it is full.
    void Append(const T& record);
    const char* Name() const { return name_; }
    void Reset() {
        count_ = 0;
        Repoison();
    }
    const T& operator[](int32_t i) const { return slots_[i]; }
    const T* Data() const { return slots_; }
    bool Holds(int64_t i) const { return i >= 0 && i < count_; }

    // A slot past the count, as an earlier model left it (ClearMesh keeps contents).
    T PeekSlot(int32_t i) const;

private:
    void Repoison() {
        QMO_UNPOISON(slots_, sizeof slots_);
        QMO_POISON(slots_ + count_, sizeof(T) * static_cast<size_t>(Capacity - count_));
    }

    const char* name_;
    T slots_[Capacity] = {};
    int32_t count_ = 0;
};

[[noreturn]] void RaiseTableFull(const char* name, int32_t capacity);

template <typename T, int32_t Capacity>
void Table<T, Capacity>::Append(const T& record) {
    if (count_ >= Capacity) RaiseTableFull(name_, Capacity);
    QMO_UNPOISON(slots_ + count_, sizeof(T));
    slots_[count_] = record;
    ++count_;
}

template <typename T, int32_t Capacity>
T Table<T, Capacity>::PeekSlot(int32_t i) const {
    if (i < 0 || i >= Capacity) return T{};
    QMO_UNPOISON(slots_ + i, sizeof(T));
    const T copy = slots_[i];
    if (i >= count_) QMO_POISON(slots_ + i, sizeof(T));
    return copy;
}

class MeshStore {
public:
    Table<Vec3, 2049> vert {"VERT"};
    Table<Vec3, 2049> vtnm {"VTNM"};
    Table<FvrtRecord, 8193> fvrt {"FVRT"};
    Table<FaceRecord, 2049> face {"FACE"};

    void AddVert(const Vec3& position) { vert.Append(position); }
    void AddVtnm(const Vec3& normal) { vtnm.Append(normal); }
    void AddFvrt(const FvrtRecord& corner) { fvrt.Append(corner); }
    void AddFace(const FaceRecord& f) { face.Append(f); }

    // What ClearMesh does: three counts, VTNM keeps its own.
    void ClearForNewModel() {
        vert.Reset();
        fvrt.Reset();
        face.Reset();
    }
    // What both loaders do before they append: all four counts.
    void ResetAll() {
        ClearForNewModel();
        vtnm.Reset();
    }

    // True when every index of face i lies inside the filled tables: its corners,
    // their vertices and its normal. Fitting and drawing skip a face that fails.
    bool FaceDrawable(int32_t i) const;
};

}  // namespace qmo
