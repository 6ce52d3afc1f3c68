// verdict_fuzz.cpp — the verdict walk with two damages the input chooses:
// the folder (the small one; the wide one of XMASTER for one input in
// eight), the state it is damaged in (closed, held by a second program, left
// by a killed program), what follows (an add and a delete, or nothing),
// and for each damage a file, a record, a field and its new value. The
// scenario runs as the walk runs it (verdict_walk.h); any fault its user
// would see stops the fuzzer, with the faults told and the input kept.
//
// The input: one byte for the folder, the state and what follows, then
// fourteen bytes per damage (missing bytes read as zero): the file, the
// record (two bytes; 0 the header), the field, the kind of value (zero,
// 0xFF, another record's, the input's own bytes, one bit turned), the
// record another's value comes from, and eight bytes of value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "libs/datafile/tests/verdict_walk.h"

namespace {

using namespace kxwalk;

// The folders, made once per process and removed at its end.
struct TFolders {
    TFolder folder[2];
    TFolders() {
        for (bool wide : {false, true}) folder[wide] = MakeFolder(NewFolder(wide ? "fuzz-wide" : "fuzz"), wide);
    }
    ~TFolders() {
        for (const TFolder& f : folder)
            if (!f.dir.empty()) RemoveFolder(f.dir);
    }
};

const TFolder& Folder(bool wide) {
    static TFolders folders;
    return folders.folder[wide];
}

// The files a damage may hit in a state: the security file only while the
// folder is held or was left open.
std::vector<std::string> FilesOf(const TFolder& f, TState state) {
    std::vector<std::string> files = {"MASTER", "EMASTER"};
    if (f.wide) files.push_back("XMASTER");
    if (state != TState::kClosed) files.push_back("~KXDB.SEC");
    for (const TSecurity& s : f.securities)
        if (!s.data_file.empty() && (!f.wide || s.position > kMasterFull)) files.push_back(s.data_file);
    return files;
}

TDamage DamageFrom(const TFolder& f, TState state, const uint8_t* b) {
    const std::vector<std::string> files = FilesOf(f, state);
    const std::string file = files[b[0] % files.size()];
    const Bytes& bytes = (file == "~KXDB.SEC" ? f.left : f.closed).at(file);
    const size_t size = RecordSize(f, file), records = bytes.size() / size;
    // A data file's records are its prices, not a copy of any fact: only
    // its header is damaged.
    const size_t record = file[0] == 'F' ? 0 : (b[1] | b[2] << 8) % records;
    const std::vector<TField> fields = FieldsOf(f, file, record);
    const TField& field = fields[b[3] % fields.size()];
    const size_t w = static_cast<size_t>(field.width);
    Bytes value = FieldBytes(f, bytes, file, record, field);
    std::string label;
    switch (b[4] % 5) {
        case 0: value.assign(w, 0); label = "zero"; break;
        case 1: value.assign(w, 0xFF); label = "0xFF"; break;
        case 2: {
            const size_t from = 1 + b[5] % std::max<size_t>(1, records - 1);
            value = FieldBytes(f, bytes, file, from, field);
            label = "as entry " + std::to_string(from) + "'s";
            break;
        }
        case 3:
            for (size_t i = 0; i < w; ++i) value[i] = b[6 + i % 8];
            label = "input bytes";
            break;
        default:
            value[0] ^= static_cast<uint8_t>(1u << (b[6] % 8));
            label = "one bit turned";
    }
    if (value.empty()) value.assign(w, 0);
    const std::string where = file + (record ? " entry " + std::to_string(record) : std::string(" header")) + " " +
                              field.name + " " + label;
    return DamageOf(f, file, record, field, value, where);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kDamageBytes = 14, kBytes = 1 + 2 * kDamageBytes;
    uint8_t b[kBytes] = {};
    for (size_t i = 0; i < kBytes && i < size; ++i) b[i] = data[i];
    const TState state = static_cast<TState>(b[0] % 3);
    const TFollowUp follow = (b[0] / 3) % 2 ? TFollowUp::kNone : TFollowUp::kChanges;
    const bool wide = (b[0] / 6) % 8 == 7;
    const TFolder& f = Folder(wide);
    if (f.securities.empty()) std::abort();  // the whole folder does not read as written
    const std::vector<TDamage> damages = {DamageFrom(f, state, b + 1), DamageFrom(f, state, b + 1 + kDamageBytes)};
    const std::string faults = RunScenario(f, damages, state, follow);
    if (!faults.empty()) {
        std::fprintf(stderr, "%s, %s; %s, %s:\n%s", damages[0].what.c_str(), damages[1].what.c_str(),
                     StateName(state), follow == TFollowUp::kChanges ? "then an add and a delete" : "then nothing",
                     faults.c_str());
        std::abort();
    }
    return 0;
}
