/*
 * Writes each mesh table to its own file and reads it back through one pair of templates, so
 * record size and capacity follow from the table's type. No count is stored: the file's length
 * alone tells how many records there are.
 */
#include "mesh/MeshDump.h"

#include "platform/Files.h"

#include <bit>
#include <cstring>

namespace qmo {

const char* const kDumpVertPath = "C:\\vert.wcp";
const char* const kDumpVtnmPath = "C:\\vtnm.wcp";
const char* const kDumpFvrtPath = "C:\\fvrt.wcp";
const char* const kDumpFacePath = "C:\\face.wcp";

namespace {

static_assert(std::endian::native == std::endian::little, "the dump writes records as held in memory");

template <typename T, int32_t N>
void SaveTable(const char* path, const Table<T, N>& table) {
    UntypedFile f;
    f.Create(path);
    for (int32_t i = 0; i < table.Count(); ++i) f.Write(&table[i], sizeof(T));
    f.Close();
}

template <typename T, int32_t N>
void LoadTable(const char* path, Table<T, N>& table) {
    UntypedFile f;
    f.OpenRead(path);
    T record;
    for (;;) {
        const size_t got = f.ReadCounted(&record, sizeof(T));
        // A VERT file of 20 bytes yields one 12-byte record, and the other 8 are dropped.
        if (got < sizeof(T)) break;  // the end, or a short last piece
        table.Append(record);
    }
    f.Close();
}

}  // namespace

void SaveDumpFiles(const MeshStore& store) {
    SaveTable(kDumpVertPath, store.vert);
    SaveTable(kDumpVtnmPath, store.vtnm);
    SaveTable(kDumpFvrtPath, store.fvrt);
    SaveTable(kDumpFacePath, store.face);
}

void LoadDumpFiles(MeshStore& store) {
    // Append continues at the current count, so old records would otherwise stay in front. An
    // error midway leaves the tables filled so far.
    store.ResetAll();
    LoadTable(kDumpVertPath, store.vert);
    LoadTable(kDumpVtnmPath, store.vtnm);
    LoadTable(kDumpFvrtPath, store.fvrt);
    LoadTable(kDumpFacePath, store.face);
}

}  // namespace qmo
