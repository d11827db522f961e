/* The extension's SQL functions and settings. The stored-value work happens behind
   ValueBridge.h; this file turns its outcomes into server errors, after the C++ frames of
   the call have returned, and copies results into memory the server owns. */
#include "postgres.h"

#include <limits.h>

#include "access/detoast.h"
#include "access/htup_details.h"
#include "fmgr.h"
#include "funcapi.h"
#include "mb/pg_wchar.h"
#include "miscadmin.h"
#include "utils/builtins.h"
#include "utils/guc.h"

#include "ValueBridge.h"

PG_MODULE_MAGIC;

/* The largest value a bytea can hold. */
#define BREVIX_VALUE_CEILING (1024 * 1024 * 1024)

static char *key_setting = NULL;
static int32 current_key = 0;
static int max_value_size = BREVIX_VALUE_CEILING;

void _PG_init(void);

/* Reads the server's interrupt flags only: the coders poll it and unwind by themselves. */
static int
cancel_pending(void)
{
    return InterruptPending && (QueryCancelPending || ProcDiePending) && INTERRUPTS_CAN_BE_PROCESSED();
}

/* The limit on a plain value: the setting, and never more than a result can hold. */
static int64
value_limit(void)
{
    return Min((int64) max_value_size, (int64) (MaxAllocSize - VARHDRSZ));
}

static void
report(const char *function, const BxOutcome *outcome)
{
    int code;

    switch (outcome->status) {
        case BX_OK:
            return;
        case BX_DAMAGED:
            code = ERRCODE_DATA_CORRUPTED;
            break;
        case BX_TOO_LARGE:
            code = ERRCODE_PROGRAM_LIMIT_EXCEEDED;
            break;
        case BX_KEY:
            code = ERRCODE_INVALID_AUTHORIZATION_SPECIFICATION;
            break;
        case BX_BAD_ARGUMENT:
            code = ERRCODE_INVALID_PARAMETER_VALUE;
            break;
        case BX_INTERRUPTED:
            /* The server's own cancel or termination error, now that it may be raised. */
            CHECK_FOR_INTERRUPTS();
            code = ERRCODE_QUERY_CANCELED;
            break;
        case BX_NO_MEMORY:
            code = ERRCODE_OUT_OF_MEMORY;
            break;
        default:
            code = ERRCODE_INTERNAL_ERROR;
            break;
    }
    ereport(ERROR, (errcode(code), errmsg("%s: %s", function, outcome->message)));
}

/* The bytes as a bytea; the bridge's copy is released whether or not that succeeds. */
static bytea *
to_bytea(BxBytes *bytes)
{
    bytea *result = NULL;

    PG_TRY();
    {
        size_t size = bx_bytes_size(bytes);

        if (size > (size_t) (MaxAllocSize - VARHDRSZ))
            ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                            errmsg("the result has %zu bytes, more than a bytea holds", size)));
        result = (bytea *) palloc(VARHDRSZ + size);
        SET_VARSIZE(result, VARHDRSZ + size);
        memcpy(VARDATA(result), bx_bytes_data(bytes), size);
    }
    PG_FINALLY();
    {
        bx_bytes_free(bytes);
    }
    PG_END_TRY();
    return result;
}

static BxBytes *
expand(const char *function, bytea *stored)
{
    BxBytes *plain = NULL;
    BxOutcome outcome = bx_expand(VARDATA_ANY(stored), VARSIZE_ANY_EXHDR(stored), current_key, value_limit(), &plain);

    report(function, &outcome);
    return plain;
}

PG_FUNCTION_INFO_V1(brevix_expand);
Datum
brevix_expand(PG_FUNCTION_ARGS)
{
    PG_RETURN_BYTEA_P(to_bytea(expand("brevix_expand", PG_GETARG_BYTEA_PP(0))));
}

PG_FUNCTION_INFO_V1(brevix_expand_text);
Datum
brevix_expand_text(PG_FUNCTION_ARGS)
{
    bytea *stored = PG_GETARG_BYTEA_PP(0);
    int32 code_page = PG_GETARG_INT32(1);
    int encoding;
    BxBytes *plain;
    text *result = NULL;

    if (code_page == 1252)
        encoding = PG_WIN1252;
    else if (code_page == 65001)
        encoding = PG_UTF8;
    else
        ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                        errmsg("brevix_expand_text: code page %d is not 1252 or 65001", code_page)));

    plain = expand("brevix_expand_text", stored);
    PG_TRY();
    {
        const char *bytes = bx_bytes_data(plain);
        int size = (int) bx_bytes_size(plain);
        /* Bytes the code page cannot decode (and NUL) raise the server's encoding error. */
        char *converted = pg_any_to_server(bytes, size, encoding);

        result = cstring_to_text_with_len(converted, converted == bytes ? size : (int) strlen(converted));
    }
    PG_FINALLY();
    {
        bx_bytes_free(plain);
    }
    PG_END_TRY();
    PG_RETURN_TEXT_P(result);
}

PG_FUNCTION_INFO_V1(brevix_compress);
Datum
brevix_compress(PG_FUNCTION_ARGS)
{
    bytea *plain = PG_GETARG_BYTEA_PP(0);
    char *method = text_to_cstring(PG_GETARG_TEXT_PP(1));
    char *level = PG_NARGS() > 2 ? text_to_cstring(PG_GETARG_TEXT_PP(2)) : NULL;
    BxBytes *stored = NULL;
    BxOutcome outcome = bx_compress(VARDATA_ANY(plain), VARSIZE_ANY_EXHDR(plain), method, level, current_key,
                                    value_limit(), &stored);

    report("brevix_compress", &outcome);
    PG_RETURN_BYTEA_P(to_bytea(stored));
}

PG_FUNCTION_INFO_V1(brevix_info);
Datum
brevix_info(PG_FUNCTION_ARGS)
{
    /* Only the header is needed: a toasted value is fetched no further than that. */
    bytea *head = PG_GETARG_BYTEA_P_SLICE(0, 0, BX_HEADER_SIZE);
    int64 stored_size = (int64) toast_raw_datum_size(PG_GETARG_DATUM(0)) - VARHDRSZ;
    TupleDesc descriptor;
    BxInfo info;
    Datum values[5];
    bool nulls[5] = {false, false, false, false, false};

    if (get_call_result_type(fcinfo, NULL, &descriptor) != TYPEFUNC_COMPOSITE)
        ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED), errmsg("brevix_info must return a record")));
    descriptor = BlessTupleDesc(descriptor);
    bx_info(VARDATA_ANY(head), VARSIZE_ANY_EXHDR(head), &info);
    values[0] = CStringGetTextDatum(info.method);
    values[1] = BoolGetDatum(info.header != 0);
    values[2] = Int64GetDatum(info.header ? info.original_size : stored_size);
    values[3] = Int64GetDatum(stored_size);
    values[4] = BoolGetDatum(info.locked != 0);
    PG_RETURN_DATUM(HeapTupleGetDatum(heap_form_tuple(descriptor, values, nulls)));
}

/* brevix.key: a key kept in the session only. Catalogs and configuration files would keep
   it for everyone who can read them, so those sources are refused; no message repeats the
   value. */
static bool
check_key(char **newval, void **extra, GucSource source)
{
    int32 key = 0;
    int32 *kept;

    if (*newval != NULL && (*newval)[0] != '\0') {
        if (source == PGC_S_TEST || source == PGC_S_FILE || source == PGC_S_GLOBAL || source == PGC_S_DATABASE ||
            source == PGC_S_USER || source == PGC_S_DATABASE_USER) {
            GUC_check_errcode(ERRCODE_INSUFFICIENT_PRIVILEGE);
            GUC_check_errmsg("brevix.key is kept in the session only, never in a role's, a database's, a "
                             "function's or the server's settings");
            GUC_check_errhint("Set it in the session: SELECT set_config('brevix.key', $1, false) with the key as "
                              "a bound parameter.");
            return false;
        }
        if (!bx_parse_key(*newval, &key)) {
            GUC_check_errcode(ERRCODE_INVALID_PARAMETER_VALUE);
            GUC_check_errmsg("brevix.key is %s", bx_key_form());
            return false;
        }
    }
    kept = (int32 *) malloc(sizeof(int32)); /* the server frees it with free() */
    if (kept == NULL)
        return false;
    *kept = key;
    *extra = kept;
    return true;
}

static void
assign_key(const char *newval, void *extra)
{
    (void) newval;
    current_key = extra != NULL ? *(int32 *) extra : 0;
}

/* SHOW, current_setting and set_config's result tell whether a key is set, not which. */
static const char *
show_key(void)
{
    return current_key != 0 ? "(set)" : "";
}

void
_PG_init(void)
{
    DefineCustomStringVariable("brevix.key", "The key that locks and opens stored values in this session.",
                               "Never shown; refused in role, database, function and server settings.",
                               &key_setting, "", PGC_USERSET, GUC_NO_SHOW_ALL | GUC_NOT_IN_SAMPLE, check_key,
                               assign_key, show_key);
    DefineCustomIntVariable("brevix.max_value_size", "The largest plain value the brevix functions make or expand.",
                            "A value declaring more is refused before it is expanded.", &max_value_size,
                            BREVIX_VALUE_CEILING, 0, BREVIX_VALUE_CEILING, PGC_USERSET, GUC_UNIT_BYTE, NULL, NULL,
                            NULL);
    MarkGUCPrefixReserved("brevix");
    bx_set_interrupt_check(cancel_pending);
}
