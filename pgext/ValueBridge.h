/* The stored-value layer as the server-side C code calls it. Every call returns to its
   caller: no C++ exception leaves it and nothing in it raises a server error, so the
   caller reports failures (and frees what it was given) in its own frames. */
#ifndef BREVIX_PGEXT_VALUE_BRIDGE_H
#define BREVIX_PGEXT_VALUE_BRIDGE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The size of a stored value's header: all that is read to describe one. */
#define BX_HEADER_SIZE 21

typedef enum BxStatus {
    BX_OK = 0,
    BX_DAMAGED,      /* the stored value is damaged or not one this layer can expand */
    BX_TOO_LARGE,    /* a size over the caller's limit */
    BX_KEY,          /* a key is needed, or the one given is wrong */
    BX_BAD_ARGUMENT, /* an unknown method or level name */
    BX_INTERRUPTED,  /* the host's interrupt check stopped the coder */
    BX_NO_MEMORY,
    BX_FAILED /* anything else */
} BxStatus;

typedef struct BxOutcome {
    BxStatus status;
    char message[256]; /* why, when status is not BX_OK; it never holds a key */
} BxOutcome;

/* Bytes a call produced, held by the layer until bx_bytes_free. */
typedef struct BxBytes BxBytes;
const char *bx_bytes_data(const BxBytes *bytes);
size_t bx_bytes_size(const BxBytes *bytes);
void bx_bytes_free(BxBytes *bytes);

/* What a stored value's header says, read without expanding it. */
typedef struct BxInfo {
    char method[16];       /* the method's typed name, or the identifier as stored */
    int header;            /* begins with a stream header */
    int64_t original_size; /* the plain value's size (the stored size without a header) */
    int locked;
} BxInfo;

/* Polled by the coders while they run; a nonzero answer abandons the call with
   BX_INTERRUPTED. NULL turns the polling off. It must only read, never raise. */
void bx_set_interrupt_check(int (*pending)(void));

/* The plain value of a stored one. A value whose header declares more than `limit`
   bytes is refused before anything is expanded. */
BxOutcome bx_expand(const char *stored, size_t size, int32_t key, int64_t limit, BxBytes **plain);

/* What the component writes for the plain value with the named method and level (NULL:
   the component's own level); a plain value over `limit` bytes is refused. */
BxOutcome bx_compress(const char *plain, size_t size, const char *method, const char *level, int32_t key, int64_t limit,
                      BxBytes **stored);

void bx_info(const char *stored, size_t size, BxInfo *info);

/* A key as typed (decimal or 0x-hex, nonzero); 0 when the text is none. */
int bx_parse_key(const char *text, int32_t *key);

/* What a valid key looks like, for the message that refuses one. */
const char *bx_key_form(void);

#ifdef __cplusplus
}
#endif

#endif
