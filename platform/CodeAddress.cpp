/*
 * Turns raw code addresses into a module, a segment and a function name, walks the calling
 * thread's stack, and reads memory that may not be mapped. DescribeCode first asks the dynamic
 * loader which loaded segment holds the address. It then maps that module's file and searches its
 * symbol table, falling back on dladdr's exported names. CaptureBacktrace walks the unwind tables,
 * while WalkFramePointers follows saved frame pointers and checks each frame with Readable, which
 * copies bytes through a pipe so the kernel rejects an unreadable address. PrepareStackWalk must
 * run first, outside a signal handler, so the unwinder is set up and the probe pipe exists.
 */
#include "platform/CodeAddress.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <unwind.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Copies at most capacity-1 bytes and always terminates when capacity is nonzero: capacity 4 with
// "abcdef" gives "abc"; capacity 0 writes nothing.
void CopyText(char* out, size_t capacity, const char* text, size_t length) {
    if (capacity == 0) return;
    const size_t n = length < capacity - 1 ? length : capacity - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

void CopyText(char* out, size_t capacity, const char* text) { CopyText(out, capacity, text, std::strlen(text)); }

// Carries the sought address into FindModule through dl_iterate_phdr, and carries the result and
// the module's load bias back out.
struct ModuleSearch {
    uintptr_t address;
    bool found = false;
    CodeLocation* where;
    uintptr_t bias = 0;
};

// Called by dl_iterate_phdr once per module. Loaded (PT_LOAD) segments are numbered from 1 in
// header order, and the first whose memory range holds the address wins. Returning 1 stops the
// iteration; 0 moves on to the next module.
int FindModule(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<ModuleSearch*>(data);
    unsigned number = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        ++number;
        const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        // Written as a subtraction so start plus size cannot overflow: a segment at 0x400000 of
        // 0x2000 bytes holds 0x401800 at offset 0x1800.
        if (search->address < start || search->address - start >= ph.p_memsz) continue;
        search->found = true;
        search->bias = info->dlpi_addr;
        search->where->segment = number;
        search->where->offset = search->address - start;
        if (info->dlpi_name && info->dlpi_name[0]) {
            CopyText(search->where->module, sizeof search->where->module, info->dlpi_name);
        } else {
            // The program itself has no name in the list.
            const ssize_t n = readlink("/proc/self/exe", search->where->module, sizeof search->where->module - 1);
            // readlink does not terminate its result, hence the byte left free; on failure (-1)
            // the name is left empty.
            search->where->module[n > 0 ? n : 0] = '\0';
        }
        return 1;
    }
    return 0;
}

// The function in the ELF file `path` that holds `fileAddress` (the address
// less the module's load bias), from the full symbol table when the file has
// one, else from the exported symbols.
bool FindFunction(const char* path, uint64_t fileAddress, CodeLocation& where, uintptr_t bias) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(ElfW(Ehdr)))) {
        close(fd);
        return false;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return false;
    const auto* file = static_cast<const unsigned char*>(map);
    // Checks that the range lies inside the file without computing offset plus length, which could
    // wrap for a corrupt header.
    const auto fits = [size](uint64_t offset, uint64_t length) { return offset <= size && length <= size - offset; };

    bool found = false;
    const auto* eh = reinterpret_cast<const ElfW(Ehdr)*>(file);
    // Only 64-bit ELF files whose section table lies inside the file are searched; anything else
    // returns false, and DescribeCode then tries dladdr.
    if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) == 0 && eh->e_ident[EI_CLASS] == ELFCLASS64 &&
        eh->e_shentsize == sizeof(ElfW(Shdr)) && fits(eh->e_shoff, uint64_t(eh->e_shnum) * sizeof(ElfW(Shdr)))) {
        const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(file + eh->e_shoff);
        const ElfW(Shdr)* table = nullptr;
        for (int i = 0; i < eh->e_shnum; ++i) {
            // A full symbol table wins wherever it stands in the list; the dynamic one is kept
            // only while no table has been seen.
            if (sections[i].sh_type == SHT_SYMTAB) table = &sections[i];
            if (sections[i].sh_type == SHT_DYNSYM && !table) table = &sections[i];
        }
        if (table && table->sh_link < eh->e_shnum && fits(table->sh_offset, table->sh_size)) {
            const ElfW(Shdr)& strings = sections[table->sh_link];
            if (fits(strings.sh_offset, strings.sh_size)) {
                const auto* symbols = reinterpret_cast<const ElfW(Sym)*>(file + table->sh_offset);
                const size_t count = table->sh_size / sizeof(ElfW(Sym));
                const ElfW(Sym)* best = nullptr;
                for (size_t i = 0; i < count; ++i) {
                    const ElfW(Sym)& s = symbols[i];
                    const int type = ELF64_ST_TYPE(s.st_info);
                    // Only defined function symbols with a nonzero value can hold the code.
                    if ((type != STT_FUNC && type != STT_GNU_IFUNC) || s.st_shndx == SHN_UNDEF || s.st_value == 0)
                        continue;
                    // A symbol of size 0 is taken to reach up to the address. Among candidates the
                    // one starting highest wins: with symbols at 0x1000 (size 0x40) and 0x1030
                    // (size 0), address 0x1050 rules out the first and picks the second.
                    if (s.st_value > fileAddress || (s.st_size != 0 && fileAddress - s.st_value >= s.st_size))
                        continue;
                    if (!best || s.st_value > best->st_value) best = &s;
                }
                if (best && best->st_name < strings.sh_size) {
                    const char* name = reinterpret_cast<const char*>(file + strings.sh_offset + best->st_name);
                    // strnlen keeps the read inside the string section even when the name lacks
                    // its terminator.
                    CopyText(where.symbol, sizeof where.symbol, name, strnlen(name, strings.sh_size - best->st_name));
                    where.symbolAddress = best->st_value + bias;
                    // An empty name counts as not found, so DescribeCode falls back on dladdr.
                    found = where.symbol[0] != '\0';
                }
            }
        }
    }
    munmap(map, size);
    return found;
}

// The probe pipe shared by PrepareStackWalk and ReadMemory, made once and non-blocking so neither
// end can stall; -1 while not made.
int gProbePipe[2] = {-1, -1};

}  // namespace

bool DescribeCode(uintptr_t address, CodeLocation& where) {
    where = CodeLocation();
    ModuleSearch search;
    search.address = address;
    search.where = &where;
    dl_iterate_phdr(FindModule, &search);
    if (!search.found) return false;
    // Symbol values are file addresses, so the load bias is taken off before the search and added
    // back to the symbol's address.
    if (!FindFunction(where.module, address - search.bias, where, search.bias)) {
        Dl_info info{};
        // dladdr sees only exported symbols, so fewer functions get a name this way.
        if (dladdr(reinterpret_cast<void*>(address), &info) && info.dli_sname) {
            CopyText(where.symbol, sizeof where.symbol, info.dli_sname);
            where.symbolAddress = reinterpret_cast<uintptr_t>(info.dli_saddr);
        }
    }
    return true;
}

void PrepareStackWalk() {
    // The first walk sets the unwinder up, which must not happen in a fault handler.
    uintptr_t addresses[4], frames[4];
    CaptureBacktrace(addresses, frames, 4);
    // Making the pipe here spares ReadMemory from creating it inside a handler; on failure both
    // ends stay -1 and ReadMemory tries again.
    if (gProbePipe[0] < 0 && pipe2(gProbePipe, O_CLOEXEC | O_NONBLOCK) != 0) gProbePipe[0] = gProbePipe[1] = -1;
}

namespace {

// One backtrace's state: the caller's arrays, how many frames are stored, and whether the walk's
// own frame has been passed over.
struct StackWalk {
    uintptr_t* addresses;
    uintptr_t* frames;
    int capacity;
    int count = 0;
    bool ownFrameSkipped = false;
};

_Unwind_Reason_Code OnStackFrame(_Unwind_Context* context, void* data) {
    auto* walk = static_cast<StackWalk*>(data);
    // A frame's context holds the address of the frame it called: each
    // frame gets its address from its caller's context (the outermost one
    // has none and keeps 0).
    if (walk->count > 0 && walk->frames) walk->frames[walk->count - 1] = _Unwind_GetCFA(context);
    if (!walk->ownFrameSkipped) {  // CaptureBacktrace itself
        walk->ownFrameSkipped = true;
        return _URC_NO_REASON;
    }
    const uintptr_t address = _Unwind_GetIP(context);
    // Stopping here still leaves the previous frame its address, written above from this context.
    if (walk->count >= walk->capacity || address == 0) return _URC_END_OF_STACK;
    walk->addresses[walk->count] = address;
    // Cleared for now; the next callback overwrites it with this frame's address.
    if (walk->frames) walk->frames[walk->count] = 0;
    ++walk->count;
    return _URC_NO_REASON;
}

}  // namespace

// Kept out of line so it has a frame of its own, the one OnStackFrame skips first.
__attribute__((noinline)) int CaptureBacktrace(uintptr_t* addresses, uintptr_t* frameAddresses, int capacity) {
    StackWalk walk{addresses, frameAddresses, capacity};
    // With no room the unwinder is not started, and the result is 0.
    if (capacity > 0) _Unwind_Backtrace(OnStackFrame, &walk);
    return walk.count;
}

bool ReadMemory(uintptr_t address, void* out, size_t size) {
    // Writing the bytes into a pipe reads them in the kernel, which reports
    // an address it cannot read instead of faulting. The system call is made
    // directly: the memory is anyone's (a stack's words), not a buffer of
    // ours that a checking build's write could vouch for.
    if (gProbePipe[0] < 0 && pipe2(gProbePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    char copy[64];
    // Larger requests fail before any access, so Readable's 64-byte buffer is always enough.
    if (size > sizeof copy) return false;
    // The kernel reads size bytes at the address while copying them into the pipe; an unmapped
    // address yields an error instead of a signal.
    const ssize_t n = syscall(SYS_write, gProbePipe[1], reinterpret_cast<const void*>(address), size);
    if (n <= 0) return false;
    size_t got = 0;
    // The pipe is drained before the checks, even after a short write, so no bytes are left over
    // for the next probe; the loop ends when the non-blocking read finds the pipe empty.
    for (ssize_t r; (r = read(gProbePipe[0], copy + got, sizeof copy - got)) > 0;) got += static_cast<size_t>(r);
    // A partial copy counts as failure, and out is written only once every byte has arrived.
    if (static_cast<size_t>(n) != size || got != size) return false;
    std::memcpy(out, copy, size);
    return true;
}

bool Readable(uintptr_t address, size_t size) {
    char copy[64];
    return ReadMemory(address, copy, size);
}

int WalkFramePointers(uintptr_t framePointer, uintptr_t* frames, uintptr_t* returnAddresses, int capacity) {
    int n = 0;
    uintptr_t frame = framePointer;
    // A frame must be nonzero, word-aligned and have both of its words readable before they are
    // loaded.
    while (n < capacity && frame != 0 && frame % sizeof(uintptr_t) == 0 && Readable(frame, 2 * sizeof(uintptr_t))) {
        const auto* words = reinterpret_cast<const uintptr_t*>(frame);
        frames[n] = frame;
        // The frame's first word is taken as the caller's frame pointer and the second as the
        // return address.
        returnAddresses[n] = words[1];
        ++n;
        // The chain must climb strictly upward, which also ends loops: a frame at 0x7ff0 pointing
        // at 0x7fe0, or at itself, is recorded and then stops the walk.
        if (words[0] <= frame) break;
        frame = words[0];
    }
    return n;
}

bool Demangle(const char* mangled, std::string& out) {
    int status = 0;
    // __cxa_demangle returns a malloc'd string, hence free; a nonzero status means an invalid name
    // or no memory.
    char* text = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status != 0 || !text) {
        std::free(text);
        return false;
    }
    out = text;
    std::free(text);
    return true;
}

void DescribeSystem(char* out, size_t capacity) {
    utsname u{};
    if (uname(&u) != 0) {
        CopyText(out, capacity, "unknown");
        return;
    }
    out[0] = '\0';
    const char* parts[] = {u.sysname, u.release, u.version, u.machine};
    size_t used = 0;
    for (const char* part : parts) {
        // A space goes in only when it and the terminator both fit; once the buffer is full, later
        // parts copy as empty, since CopyText gets capacity 1.
        if (used > 0 && used + 1 < capacity) out[used++] = ' ';
        CopyText(out + used, capacity - used, part);
        used += std::strlen(out + used);
    }
}

}  // namespace platform
