/*
 * Splits the process's resident memory by kind of mapping and, separately, picks malloc's totals
 * out of glibc's XML report by text search. Smaps text goes line by line into a tally: a header
 * opens a mapping, its Rss line gives the size, and the next header or the request for the result
 * files it under one kind. The mapping before it is remembered, because a thread stack is
 * recognised by the guard beneath it. Mappings must therefore arrive in ascending address order,
 * as the kernel lists them.
 */
#include "ProcessMemory.h"

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace quorvel {
namespace {

constexpr std::uint64_t kArenaAlign = 64ull << 20;  // glibc's HEAP_MAX_SIZE on 64-bit
// Larger inaccessible ranges are not taken for guards, such as the reserved, still unused tail of
// an arena heap.
constexpr std::uint64_t kMaxGuard = 1ull << 20;

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

using Mapping = SmapsTally::Mapping;

// "start-end perms offset dev inode [path]"; false for a field line ("Rss:   4 kB").
bool parseHeader(std::string_view line, Mapping& m) {
    const std::size_t dash = line.find('-');
    const std::size_t space = line.find(' ');
    if (dash == 0 || dash == std::string_view::npos || space == std::string_view::npos || dash > space) return false;
    for (std::size_t i = 0; i < space; ++i)
        if (i != dash && !isHex(line[i])) return false;
    m.start = std::strtoull(std::string(line.substr(0, dash)).c_str(), nullptr, 16);
    m.end = std::strtoull(std::string(line.substr(dash + 1, space - dash - 1)).c_str(), nullptr, 16);
    std::istringstream rest{std::string(line.substr(space + 1))};
    std::string offset, dev, inode;
    rest >> m.perms >> offset >> dev >> inode;
    std::getline(rest, m.path);
    const std::size_t first = m.path.find_first_not_of(' ');
    m.path = first == std::string::npos ? std::string() : m.path.substr(first);
    return true;
}

// Named anonymous mappings ("[anon: ...]") are still anonymous.
bool isAnonymous(const Mapping& m) { return m.path.empty() || m.path.rfind("[anon:", 0) == 0; }

bool isGuardBelow(const Mapping* below, const Mapping& m) {
    return below && isAnonymous(*below) && below->perms.rfind("---", 0) == 0 && below->end == m.start &&
           below->end - below->start <= kMaxGuard;
}

void add(ResidentByKind& r, const Mapping& m, const Mapping* below, long rssKb) {
    // The order of the tests matters. An aligned mapping counts as an arena even with a guard
    // below it, and anonymous mappings are dealt with before path.front(), which needs a non-empty
    // path. In the 64 MiB test a start of 0x7f3c04000000 passes and 0x7f3c02000000 does not.
    const bool anonymous = isAnonymous(m);
    const bool readWrite = m.perms.rfind("rw", 0) == 0;
    if (m.path == "[heap]") {
        r.heapKb += rssKb;
    } else if (m.path == "[stack]") {
        r.stackKb += rssKb;
    } else if (anonymous && readWrite && m.start % kArenaAlign == 0) {
        r.arenaKb += rssKb;
        ++r.arenas;
    } else if (anonymous && readWrite && isGuardBelow(below, m)) {
        r.stackKb += rssKb;
        ++r.stacks;
    } else if (anonymous) {
        r.anonKb += rssKb;
    } else if (m.path.front() == '[') {
        r.otherKb += rssKb;
    } else {
        r.fileKb += rssKb;
    }
}

// The number in `<tag ... type="T" ... size="N"/>` after `from`, or 0.
long sizeOf(std::string_view xml, std::string_view tag, std::string_view type, std::size_t from) {
    const std::string head = "<" + std::string(tag) + " type=\"" + std::string(type) + "\"";
    const std::size_t at = xml.find(head, from);
    if (at == std::string_view::npos) return 0;
    const std::size_t end = xml.find('>', at);
    const std::size_t size = xml.find("size=\"", at);
    // A size found beyond the end of this tag belongs to a later element. Bytes become whole KiB,
    // rounded down: 5000 gives 4.
    if (size == std::string_view::npos || size > end) return 0;
    return static_cast<long>(std::strtoull(std::string(xml.substr(size + 6, 24)).c_str(), nullptr, 10) / 1024);
}

}  // namespace

void SmapsTally::line(std::string_view text) {
    Mapping m;
    if (parseHeader(text, m)) {
        flush();
        current_ = std::move(m);
        have_ = true;
        rssKb_ = 0;
    } else if (have_ && text.rfind("Rss:", 0) == 0) {
        rssKb_ = std::atol(std::string(text.substr(4)).c_str());
    }
}

// Does nothing when no mapping is pending, so result() can be called repeatedly. previous_ is
// replaced only after add(), which still needs the mapping below.
void SmapsTally::flush() {
    if (!have_) return;
    add(result_, current_, havePrevious_ ? &previous_ : nullptr, rssKb_);
    previous_ = current_;
    havePrevious_ = true;
    have_ = false;
}

ResidentByKind SmapsTally::result() {
    flush();
    return result_;
}

ResidentByKind parseSmaps(std::string_view smaps) {
    SmapsTally tally;
    while (!smaps.empty()) {
        const std::size_t nl = smaps.find('\n');
        tally.line(smaps.substr(0, nl));
        smaps = nl == std::string_view::npos ? std::string_view() : smaps.substr(nl + 1);
    }
    return tally.result();
}

// Line by line into one small buffer: reading the whole text at once would itself
// spread the heap that is being measured.
ResidentByKind readResidentByKind() {
    FILE* in = std::fopen("/proc/self/smaps", "r");
    if (!in) return {};
    SmapsTally tally;
    char line[512];
    while (std::fgets(line, sizeof line, in)) {
        std::string_view text(line);
        // fgets stores at most 511 characters, so a line of 600 arrives in two pieces. Only the
        // first goes to the tally; the second must not be taken for a line of its own.
        const bool whole = !text.empty() && text.back() == '\n';
        if (whole) text.remove_suffix(1);
        tally.line(text);
        // The rest of a longer line (a long path) carries nothing counted.
        while (!whole && std::fgets(line, sizeof line, in) && std::string_view(line).back() != '\n') {
        }
    }
    std::fclose(in);
    return tally.result();
}

MallocTotals parseMallocInfo(std::string_view xml) {
    MallocTotals m;
    for (std::size_t at = xml.find("<heap nr="); at != std::string_view::npos; at = xml.find("<heap nr=", at + 1))
        ++m.arenas;
    const std::size_t last = xml.rfind("</heap>");
    // The heap elements hold entries with the same tags, so the search starts at the last closing
    // one to reach the totals over all arenas.
    const std::size_t from = last == std::string_view::npos ? 0 : last;
    m.systemKb = sizeOf(xml, "system", "current", from);
    m.freeKb = sizeOf(xml, "total", "fast", from) + sizeOf(xml, "total", "rest", from);
    m.mmappedKb = sizeOf(xml, "total", "mmap", from);
    return m;
}

MallocTotals readMallocTotals() {
    char* buffer = nullptr;
    std::size_t length = 0;
    FILE* out = open_memstream(&buffer, &length);
    if (!out) return {};
    malloc_info(0, out);
    std::fclose(out);
    // The buffer and its length are final only once the stream is closed, and the view must be
    // done with before the buffer is freed.
    MallocTotals m = parseMallocInfo(std::string_view(buffer, length));
    std::free(buffer);
    return m;
}

std::string describe(const ResidentByKind& r) {
    char line[256];
    std::snprintf(line, sizeof line, "heap=%ld arenas=%ld(%d) stacks=%ld(%d) anon=%ld file=%ld other=%ld", r.heapKb,
                  r.arenaKb, r.arenas, r.stackKb, r.stacks, r.anonKb, r.fileKb, r.otherKb);
    return line;
}

std::string describe(const MallocTotals& m) {
    char line[160];
    // With 1000 KiB held, 300 free and 200 mapped apart, malloc_in_use prints 900.
    std::snprintf(line, sizeof line, "malloc_arenas=%d malloc_system=%ld malloc_free=%ld malloc_mmapped=%ld malloc_in_use=%ld",
                  m.arenas, m.systemKb, m.freeKb, m.mmappedKb, m.inUseKb());
    return line;
}

}  // namespace quorvel
