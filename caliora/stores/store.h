#pragma once

// What the per-domain stores share: the session they work on, and the one place where a
// read of theirs fails.

#include "database/session.h"
#include "utils/diagnostics.h"
#include "utils/result.h"

#include <exception>
#include <type_traits>
#include <utility>

namespace caliora::stores {

class Store
{
public:
    // Whether the table holds a row; its failure is the failure of any whole-row read of it
    // (db::Session::has_rows).
    Result<bool> has_rows(const db::Table &table)
    {
        return read([&] { return m_session.has_rows(table); });
    }

protected:
    explicit Store(db::Session &session)
        : m_session(session)
    {
    }

    // Runs a read and hands back its value, or the text of the error it threw. Nothing is
    // rolled back here: between user actions no transaction is open (db::Session begins one
    // with the first write), so a failed read leaves the session as usable as before, also
    // on PostgreSQL.
    template<class Read> auto read(Read &&read) -> Result<std::invoke_result_t<Read>>
    {
        try {
            return read();
        } catch (const std::exception &error) {
            return Result<std::invoke_result_t<Read>>::failure(error_text(error));
        }
    }

    db::Session &m_session;
};

// The value of a read whose failure is not handled where it is made (the reads that pages
// make while they are built): the error leaves as db::DatabaseError.
template<class T> T value_or_throw(Result<T> result)
{
    if (!result.ok())
        throw db::DatabaseError(result.error());
    return std::move(*result);
}

} // namespace caliora::stores
