#pragma once

#include <QString>

#include <ibase.h>

#include <memory>
#include <optional>
#include <vector>

namespace platform::firebird {

// The columns a statement returns, with a buffer for each.
class Columns
{
public:
    explicit Columns(int room = 8);
    XSQLDA *get() { return m_sqlda.get(); }
    // The statement has more columns than there is room for.
    bool needsRoom() const { return m_sqlda->sqld > m_sqlda->sqln; }
    // Room for every column the statement describes; describe again after.
    void makeRoom() { *this = Columns(m_sqlda->sqld); }
    int count() const { return m_sqlda->sqld; }
    // Buffers for the described columns, before the first fetch.
    void bind();
    // A column of the fetched row as text; NULL reads as an empty text.
    // nullopt for a type that has no text form here (blob, array).
    std::optional<QString> text(int column) const;

private:
    struct Free
    {
        void operator()(XSQLDA *sqlda) const { ::operator delete(sqlda); }
    };
    std::unique_ptr<XSQLDA, Free> m_sqlda;
    std::vector<std::vector<char>> m_data;
    std::vector<short> m_nulls;
};

} // namespace platform::firebird
