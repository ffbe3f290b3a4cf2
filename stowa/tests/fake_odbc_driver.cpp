// An ODBC driver that only refuses to connect, telling the test program
// first (its exported noteConnectAttempt), so a test can see what the program
// looked like while a connect was running.
#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <dlfcn.h>

namespace {

// Shared by all handle types and not lowered when a handle is freed, so a freed value is not
// handed out again.
int handles = 0;

void noteAttempt()
{
    using Note = void (*)();
    // Looked up at run time, so the driver links without the test program; where the symbol is not
    // exported, the lookup gives null and the note is skipped.
    if (auto note = reinterpret_cast<Note>(dlsym(RTLD_DEFAULT, "noteConnectAttempt")))
        note();
}

} // namespace

extern "C" {

// Counting before use makes the first handle 1, as 0 would read as a null handle. The values point
// to no memory and must not be dereferenced.
SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT, SQLHANDLE, SQLHANDLE *out)
{
    *out = reinterpret_cast<SQLHANDLE>(static_cast<long>(++handles));
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT, SQLHANDLE)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

// Accepts attributes unread, so that the setup before a connect goes through.
SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC, SQLHWND, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLSMALLINT *,
                                   SQLUSMALLINT)
{
    // Called before the error is returned, while the program is still inside its connect.
    noteAttempt();
    return SQL_ERROR;
}

SQLRETURN SQL_API SQLConnect(SQLHDBC, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT)
{
    noteAttempt();
    return SQL_ERROR;
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT, SQLHANDLE, SQLSMALLINT record, SQLCHAR *state, SQLINTEGER *native,
                                SQLCHAR *text, SQLSMALLINT size, SQLSMALLINT *length)
{
    // There is a single record, so a caller that loops over them stops at record 2.
    if (record != 1)
        return SQL_NO_DATA;
    static const char message[] = "no database here";
    // Five characters of state and the closing null.
    if (state)
        std::memcpy(state, "08001", 6);
    if (native)
        *native = 0;
    if (text && size > 0) {
        // strncpy adds no null when the text fills the buffer, so the last byte is set by hand: a
        // size of 5 yields "no d".
        std::strncpy(reinterpret_cast<char *>(text), message, size_t(size));
        text[size - 1] = '\0';
    }
    // The full length without the null, 16, even when the text was cut.
    if (length)
        *length = SQLSMALLINT(sizeof message - 1);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC)
{
    return SQL_SUCCESS;
}

} // extern "C"
