// A stand-in ODBC driver whose connect the test program steers through
// functions it exports, found with dlsym:
//   void noteConnectAttempt()      told first, inside the connect;
//   int fakeConnectAnswer()        asked next (it may block): non-zero
//                                  connects, zero or missing refuses;
//   void noteConnectionFreed()     told when a connection handle is freed.
#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstring>
#include <dlfcn.h>

namespace {

std::atomic<long> handles{0};

template <typename Fn>
Fn hook(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

SQLRETURN connect()
{
    if (auto note = hook<void (*)()>("noteConnectAttempt"))
        note();
    auto answer = hook<int (*)()>("fakeConnectAnswer");
    return answer && answer() ? SQL_SUCCESS : SQL_ERROR;
}

} // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT, SQLHANDLE, SQLHANDLE *out)
{
    *out = reinterpret_cast<SQLHANDLE>(++handles);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE)
{
    if (type == SQL_HANDLE_DBC)
        if (auto note = hook<void (*)()>("noteConnectionFreed"))
            note();
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC, SQLHWND, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLSMALLINT *,
                                   SQLUSMALLINT)
{
    return connect();
}

SQLRETURN SQL_API SQLConnect(SQLHDBC, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT)
{
    return connect();
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT, SQLHANDLE, SQLSMALLINT)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT, SQLHANDLE, SQLSMALLINT record, SQLCHAR *state, SQLINTEGER *native,
                                SQLCHAR *text, SQLSMALLINT size, SQLSMALLINT *length)
{
    if (record != 1)
        return SQL_NO_DATA;
    static const char message[] = "no database here";
    if (state)
        std::memcpy(state, "08001", 6);
    if (native)
        *native = 0;
    if (text && size > 0) {
        std::strncpy(reinterpret_cast<char *>(text), message, size_t(size));
        text[size - 1] = '\0';
    }
    if (length)
        *length = SQLSMALLINT(sizeof message - 1);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC)
{
    return SQL_SUCCESS;
}

} // extern "C"
