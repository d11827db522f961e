// Loaded into the brevix tool with LD_PRELOAD by the heap tests: counts the bytes the process
// holds on the heap and, when it ends, writes the most it ever held (in bytes, as decimal
// text) to the file BREVIX_HEAP_REPORT names. Every allocation goes to glibc's own functions;
// nothing here allocates.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<long long> held{0};
std::atomic<long long> peak{0};

void Took(void* block) {
    if (block == nullptr) return;
    const long long now = held += static_cast<long long>(malloc_usable_size(block));
    long long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

void Gave(void* block) {
    if (block != nullptr) held -= static_cast<long long>(malloc_usable_size(block));
}

__attribute__((destructor)) void Report() {
    const char* path = std::getenv("BREVIX_HEAP_REPORT");
    if (path == nullptr) return;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%lld\n", peak.load());
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    if (length > 0) (void)!::write(fd, text, static_cast<size_t>(length));
    ::close(fd);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    void* block = __libc_malloc(size);
    Took(block);
    return block;
}

void* calloc(size_t count, size_t size) {
    void* block = __libc_calloc(count, size);
    Took(block);
    return block;
}

void* realloc(void* block, size_t size) {
    const long long before = block != nullptr ? static_cast<long long>(malloc_usable_size(block)) : 0;
    void* moved = __libc_realloc(block, size);
    if (moved != nullptr || size == 0) {
        held -= before;
        Took(moved);
    }
    return moved;
}

void* memalign(size_t alignment, size_t size) {
    void* block = __libc_memalign(alignment, size);
    Took(block);
    return block;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    Took(block);
    *out = block;
    return 0;
}

void free(void* block) {
    Gave(block);
    __libc_free(block);
}

}  // extern "C"
