#pragma once

#include <QString>

#include <ibase.h>

namespace platform::firebird {

// The client library's entry points the session uses.
#define NORVIX_FB_ENTRIES(X)                                                                                          \
    X(isc_attach_database)                                                                                            \
    X(isc_detach_database)                                                                                            \
    X(isc_start_transaction)                                                                                          \
    X(isc_commit_transaction)                                                                                         \
    X(isc_commit_retaining)                                                                                           \
    X(isc_rollback_transaction)                                                                                       \
    X(isc_dsql_allocate_statement)                                                                                    \
    X(isc_dsql_free_statement)                                                                                        \
    X(isc_dsql_prepare)                                                                                               \
    X(isc_dsql_describe)                                                                                              \
    X(isc_dsql_execute)                                                                                               \
    X(isc_dsql_fetch)                                                                                                 \
    X(isc_dsql_sql_info)                                                                                              \
    X(isc_portable_integer)                                                                                           \
    X(isc_decode_sql_date)                                                                                            \
    X(fb_cancel_operation)                                                                                            \
    X(fb_interpret)                                                                                                   \
    X(fb_sqlstate)

// Firebird's client library, loaded at the first attach and not with the
// program: most runs of the tools never open a Firebird session, and loading
// it (with its own libraries) would cost every one of them.
struct Client
{
#define NORVIX_FB_MEMBER(name) decltype(&::name) name = nullptr;
    NORVIX_FB_ENTRIES(NORVIX_FB_MEMBER)
#undef NORVIX_FB_MEMBER
};

// The loaded library, loading it on the first call; null when it cannot be
// loaded, with why in *failure.
const Client *loadClient(QString *failure);
// The library once loadClient has succeeded.
const Client &client();

} // namespace platform::firebird
