#pragma once
// What the process's memory is made of, for the soak: resident kilobytes by kind
// of mapping (from /proc/self/smaps) and malloc's totals over all its arenas
// (from malloc_info; mallinfo2 sees the main arena only). Together they tell a
// heap that spreads out from a mapping that grows, and a leak from either.
#include <string>
#include <string_view>

namespace quorvel {

struct ResidentByKind {
    long heapKb = 0;     // [heap]: the main arena's brk heap
    long arenaKb = 0;    // the heaps of malloc's other arenas (threads that allocated)
    long stackKb = 0;    // [stack] and threads' stacks
    long anonKb = 0;     // other anonymous mappings (malloc's own large blocks and the like)
    long fileKb = 0;     // mappings of files (the program, libraries, assets read by map)
    long otherKb = 0;    // [vdso], [vvar] and the like
    int arenas = 0;      // mappings counted as arena heaps
    int stacks = 0;      // thread stacks
    long totalKb() const { return heapKb + arenaKb + stackKb + anonKb + fileKb + otherKb; }
};

// Sums "Rss:" by kind over the mappings of an smaps text. A non-main arena heap is
// an anonymous read-write mapping that starts on a 64 MiB boundary (glibc aligns
// them so); a thread stack is an anonymous read-write mapping right above a small
// inaccessible guard mapping.
ResidentByKind parseSmaps(std::string_view smaps);

// The same, fed one line at a time (without its newline).
class SmapsTally {
public:
    struct Mapping {
        unsigned long long start = 0, end = 0;
        std::string perms, path;
    };
    void line(std::string_view text);
    ResidentByKind result();

private:
    void flush();
    ResidentByKind result_;
    Mapping current_, previous_;
    bool have_ = false, havePrevious_ = false;
    long rssKb_ = 0;
};
ResidentByKind readResidentByKind();  // this process; all zero when /proc cannot be read

struct MallocTotals {
    int arenas = 0;        // <heap> entries
    long systemKb = 0;     // what the arenas hold from the system
    long freeKb = 0;       // free chunks (fast bins, bins and the tops) inside that
    long mmappedKb = 0;    // blocks malloc mapped on their own
    long inUseKb() const { return systemKb - freeKb + mmappedKb; }
};

// Reads the totals after the last </heap> of a malloc_info text; arenas counts the
// <heap nr=...> entries. Zero fields where the text lacks them.
MallocTotals parseMallocInfo(std::string_view xml);
MallocTotals readMallocTotals();  // this process

// One line's worth of fields: "heap=.. arenas=..(n) stacks=..(n) anon=.. file=.. other=.."
std::string describe(const ResidentByKind& r);
std::string describe(const MallocTotals& m);

}  // namespace quorvel
