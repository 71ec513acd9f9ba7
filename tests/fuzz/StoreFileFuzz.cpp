// libFuzzer target: any bytes as the preference store's database and write-ahead
// files, opened, read, written and committed by PrefStore. It must report, never
// crash, hang or trip a sanitizer. Input: a 4-byte little-endian length, that many
// bytes of database, the rest write-ahead file (none when empty).
// QUORVEL_FUZZ_STORE_SEEDS=DIR writes seed inputs made by the store itself and exits.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/PrefStore.h"

namespace fs = std::filesystem;
using namespace quorvel;

namespace {

fs::path workFolder() {
    // Memory-backed when there is one: every run syncs its commits.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("quorvel-store-fuzz-" + std::to_string(getpid()));
}

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void spill(const fs::path& p, std::string_view bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string input(const std::string& db, const std::string& wal) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>((db.size() >> (8 * i)) & 0xff);
    return out + db + wal;
}

// Real files: mid-run (frames still in the write-ahead file), after a clean exit,
// and cut at a few places.
void writeSeeds(const fs::path& out) {
    fs::create_directories(out);
    const fs::path dir = workFolder();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "p.sqlite").string();
    std::string db, wal;
    {
        PrefStore s(path);
        for (int frame = 1; frame <= 6; ++frame) {
            s.writeInt("LevelSurvival", frame);
            s.writeString(std::to_string(frame), std::to_string(frame) + " 0");
            s.writeString("note", std::string(static_cast<std::size_t>(600 * frame), 'n'));
            s.commitFrame();
        }
        db = slurp(path);
        wal = slurp(path + "-wal");
    }
    const std::string closed = slurp(path);
    const std::pair<const char*, std::string> seeds[] = {
        {"mid-run", input(db, wal)},
        {"closed", input(closed, "")},
        {"closed-cut-100", input(closed.substr(0, 100), "")},
        {"closed-cut-half", input(closed.substr(0, closed.size() / 2), "")},
        {"wal-cut-header", input(db, wal.substr(0, 32))},
        {"wal-cut-frame", input(db, wal.substr(0, 32 + 24 + 2048))},
        {"wal-cut-half", input(db, wal.substr(0, wal.size() / 2))},
    };
    for (const auto& [name, bytes] : seeds) spill(out / (std::string(name) + ".bin"), bytes);
    fs::remove_all(dir);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::get().setStderr(false);
    if (const char* seeds = std::getenv("QUORVEL_FUZZ_STORE_SEEDS")) {
        writeSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::size_t dbSize = 0;
    for (int i = 0; i < 4; ++i) dbSize |= static_cast<std::size_t>(data[i]) << (8 * i);
    const std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    if (dbSize > rest.size()) dbSize = rest.size();
    static const fs::path dir = workFolder();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "p.sqlite").string();
    spill(path, rest.substr(0, dbSize));
    if (dbSize < rest.size()) spill(path + "-wal", rest.substr(dbSize));
    {
        PrefStore s(path);
        std::size_t total = 0;
        for (const auto& [key, value] : s.all()) total += key.size() + (value.index() ? std::get<1>(value).size() : 0);
        (void)total;
        s.writeInt("LevelSurvival", s.readInt("LevelSurvival") + 1);
        s.writeString("1", s.readString("1") + "!");
        s.commitFrame();
    }
    // The file it left must open again.
    PrefStore again(path);
    (void)again.readInt("LevelSurvival");
    return 0;
}
