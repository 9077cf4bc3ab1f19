/*
 * Serves searches and lookups over the reference tables, choosing for each search between an
 * in-memory copy of the table and a query to the database. A search first tries to turn the text
 * into a LikePattern; with one, it marks matching rows in a copy obtained through current_copy,
 * and without one it hands the text to the session. The copies live in m_copies, taken from the
 * session's TableCopies, so what one search has read or derived can serve the next. Single-record
 * lookups, whole lists and counts go straight to the session.
 */
#include "stores/reference_store.h"

#include "stores/like_match.h"
#include "stores/table_copies.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

namespace caliora::stores {

namespace {

// Ties a domain to its table and to the columns a search looks in; the table is held as a function
// and asked for on use.
struct DomainSearch
{
    const db::Table &(*table)();
    QStringList searched;
};

const DomainSearch &search_of(HealthDomain domain)
{
    // The entries are picked by the numeric value of HealthDomain, so their order here must be the
    // enum's order. A domain added to the enum needs its entry at the same place, or search_of()
    // reads the wrong table or past the end.
    static const std::array<DomainSearch, 5> searches{{
        {&db::Disease::table, {QStringLiteral("name"), QStringLiteral("symptoms")}},
        {&db::ICD10Code::table, {QStringLiteral("code"), QStringLiteral("description")}},
        {&db::Drug::table, {QStringLiteral("name"), QStringLiteral("indications")}},
        {&db::Antidote::table, {QStringLiteral("poison")}},
        {&db::MedicalNormalRange::table, {QStringLiteral("analyte"), QStringLiteral("category")}},
    }};
    return searches[std::size_t(domain)];
}

// The normal values' order; table_order() adds nothing on SQLite (see db::OrderBy).
const QList<db::OrderBy> &range_order()
{
    static const QList<db::OrderBy> order{{QStringLiteral("category")}, {QStringLiteral("analyte")},
                                          db::OrderBy::table_order()};
    return order;
}

QList<int> positions_of(const db::Table &table, const QStringList &names)
{
    QList<int> positions;
    for (const QString &name : names) {
        // index_of() is used as a position without a further check, so callers must pass only
        // names the table has; the assertion catches others in debug builds.
        Q_ASSERT(table.column(name));
        positions << table.index_of(name);
    }
    return positions;
}

} // namespace

// Builds one row with its values in the order of the fields asked for: value() goes through
// m_slots, since the stored row may hold its columns in another order.
ReferenceRow ReferenceRows::at(qsizetype row) const
{
    ReferenceRow result;
    result.id = id(row);
    for (qsizetype field = 0; field < m_slots.size(); ++field)
        result.values << value(row, field);
    return result;
}

ReferenceStore::ReferenceStore(db::Session &session)
    : Store(session)
    , m_copies(TableCopies::of(session))
{
}

ReferenceStore::~ReferenceStore() = default;

const db::Table &ReferenceStore::table_of(HealthDomain domain)
{
    return search_of(domain).table();
}

// The quick search builds its record kinds from these lists too, so a change here alters what both
// searches find.
QStringList ReferenceStore::searched_columns(HealthDomain domain)
{
    return search_of(domain).searched;
}

Result<ReferenceRows> ReferenceStore::search(HealthDomain domain, const QString &text, const QStringList &fields)
{
    return read([&] {
        const DomainSearch &domain_search = search_of(domain);
        const db::Table &table = domain_search.table();
        const QList<int> positions = positions_of(table, fields);
        const int id = table.index_of(QStringLiteral("id"));
        ReferenceRows result;
        // The needle as the copy's texts hold theirs: on PostgreSQL, lower-cased by the
        // server, as ILIKE lower-cases pattern and text before it compares them.
        QString needle = text;
        std::optional<LikePattern> pattern;
        if (m_session.dialect() == db::Dialect::SQLite) {
            pattern = LikePattern::contains(text);
        } else {
            const QString whole = QLatin1Char('%') + text + QLatin1Char('%');
            // The last lower-cased pattern is kept, so repeating the same text needs no second
            // call to the server for it.
            if (!m_lowered || m_lowered->first != whole)
                m_lowered = std::pair{whole, m_session.lower_on_server(whole)};
            const QString &lowered = m_lowered->second;
            pattern = LikePattern::whole_escaped(lowered);
            // Takes the two percent signs off again: "Ab" goes out as "%Ab%", comes back as
            // "%ab%", and the middle two characters give "ab".
            needle = lowered.mid(1, lowered.size() - 2);
        }
        if (pattern) {
            // The id is asked for along with the fields, as the copy's rows need it even when the
            // caller did not name it.
            TableCopy &copy = current_copy(m_session, *m_copies, table, positions + QList<int>{id}, domain_search.searched);
            result.m_rows = copy.rows;
            result.m_history = copy.history;
            result.m_version = copy.history->replaced.size();
            result.m_shown = matching_rows(copy, domain_search.searched, needle, *pattern);
            // A field's slot is its place among the copy's columns, not in the table: if the copy
            // holds table positions 0, 2 and 3, a field at position 3 has slot 2.
            for (const int position : positions)
                result.m_slots << int(copy.columns.indexOf(position));
            return result;
        }
        // Values by position rather than name: one keystroke can bring back a hundred
        // thousand rows.
        // In table order also where an index served the search, so that the rows and their
        // order are the same with and without the optional trigram indexes.
        QList<QVariantList> rows = m_session.search_values_in_table_order(table, domain_search.searched, text);
        result.m_rows.reserve(rows.size());
        result.m_shown.reserve(rows.size());
        for (QVariantList &row : rows) {
            ReferenceRow &shown = result.m_rows.emplace_back();
            shown.id = row.value(id).toLongLong();
            shown.values.reserve(positions.size());
            for (const int position : positions)
                shown.values << row.value(position);
            // Frees each source row once its fields are taken, so that the full rows and the
            // trimmed ones are not all held together.
            row = {};
            result.m_shown << result.m_shown.size();
        }
        // These rows were filled in the order of `fields`, so field i is simply slot i.
        for (int i = 0; i < positions.size(); ++i)
            result.m_slots << i;
        return result;
    });
}

// Wider than the NormalValues entry of searched_columns(), which has only the first two of these.
QStringList ReferenceStore::normal_values_searched_columns()
{
    return {QStringLiteral("analyte"), QStringLiteral("category"), QStringLiteral("sex_or_group"),
            QStringLiteral("medical_condition")};
}

QList<db::SearchedColumn> ReferenceStore::server_searched_columns()
{
    QList<db::SearchedColumn> columns;
    const auto add = [&](const db::Table &table, const QStringList &names) {
        for (const QString &name : names) {
            // Tables are compared by address. The normal values' analyte and category arrive
            // twice, from the domain and from the wider list, and are kept once.
            const auto same = [&](const db::SearchedColumn &c) { return c.table == &table && c.column == name; };
            if (std::none_of(columns.cbegin(), columns.cend(), same))
                columns.append({&table, name});
        }
    };
    for (const HealthDomain domain : {HealthDomain::Diseases, HealthDomain::Icd10Codes, HealthDomain::Drugs,
                                      HealthDomain::Antidotes, HealthDomain::NormalValues})
        add(table_of(domain), searched_columns(domain));
    add(db::MedicalNormalRange::table(), normal_values_searched_columns());
    return columns;
}

Result<std::optional<QVariantMap>> ReferenceStore::find_values(HealthDomain domain, qint64 id)
{
    return read([&] { return m_session.get_row(table_of(domain), id); });
}

Result<QList<db::MedicalNormalRange>> ReferenceStore::normal_values(const QString &text)
{
    return read([&] {
        std::optional<LikePattern> pattern;
        if (m_session.dialect() == db::Dialect::SQLite)
            pattern = LikePattern::contains(text);
        if (!pattern)
            return m_session.search<db::MedicalNormalRange>(normal_values_searched_columns(), text, range_order());

        const db::Table &table = db::MedicalNormalRange::table();
        // Whole records are built from these rows, so the copy must hold every column, not just
        // those searched.
        QList<int> every_column;
        for (int i = 0; i < table.columns.size(); ++i)
            every_column << i;
        const TableCopy *copy = nullptr;
        // The order is a second statement: should the data change between the two, read both
        // again, so that they describe the same rows.
        for (int attempt = 0; !copy; ++attempt) {
            TableCopy &current =
                current_copy(m_session, *m_copies, table, every_column, normal_values_searched_columns());
            if (!current.ordered) {
                // Turns the ordered ids into positions in the copy: with rows of ids 4, 7, 9 and
                // the order 9, 4, 7, `ordered` becomes 2, 0, 1.
                QHash<qint64, qsizetype> position_of;
                position_of.reserve(current.rows.size());
                for (qsizetype i = 0; i < current.rows.size(); ++i)
                    position_of.insert(current.rows[i].id, i);
                QList<qsizetype> ordered;
                ordered.reserve(current.rows.size());
                for (const qint64 id : m_session.ordered_ids(table, range_order()))
                    ordered << position_of.value(id, -1);
                // A differing size, an id the copy lacks (-1) or a new change stamp each shows
                // that the order and the rows may not belong together.
                if (ordered.size() != current.rows.size() || ordered.contains(-1)
                    || m_session.change_stamp(table) != current.stamp) {
                    // After the third failed attempt the database answers in one statement, so
                    // constant writes cannot keep this loop going.
                    if (attempt == 2)
                        return m_session.search<db::MedicalNormalRange>(normal_values_searched_columns(), text, range_order());
                    // Without dropping the copy, the next pass could be given the same rows again.
                    // `current` must not be used after this.
                    m_copies->tables.erase(table.name);
                    continue;
                }
                current.ordered = std::move(ordered);
            }
            // Kept in display order: records[i] is made from rows[ordered[i]], which the filter
            // below relies on.
            if (!current.records) {
                QList<db::MedicalNormalRange> records;
                records.reserve(current.rows.size());
                for (const qsizetype position : std::as_const(*current.ordered))
                    records << db::MedicalNormalRange::fromRow(current.rows[position].values);
                current.records = std::move(records);
            }
            copy = &current;
        }

        // One flag per row of the copy, shared by all the searched columns, so a row matching in
        // several of them is still listed once.
        std::vector<char> matched(std::size_t(copy->rows.size()), 0);
        for (const QString &column : normal_values_searched_columns())
            pattern->mark(copy->texts_of(column), matched);
        const QList<qsizetype> &ordered = *copy->ordered;
        const QList<db::MedicalNormalRange> &records = *copy->records;
        const auto count = std::count(matched.cbegin(), matched.cend(), char(1));
        if (count == records.size())
            return records; // shared, not copied: the page keeps what it shows
        QList<db::MedicalNormalRange> ranges;
        ranges.reserve(count);
        // Walking `ordered` keeps the display order. With `ordered` 2, 0, 1 and rows 0 and 2
        // matched, records[0] and records[1] are returned.
        for (qsizetype i = 0; i < ordered.size(); ++i) {
            if (matched[std::size_t(ordered[i])])
                ranges << records[i];
        }
        return ranges;
    });
}

Result<QList<db::MedicalAbbreviation>> ReferenceStore::abbreviations()
{
    return read([&] { return m_session.all<db::MedicalAbbreviation>(); });
}

Result<QList<db::MedicalGerman>> ReferenceStore::german_terms()
{
    return read([&] { return m_session.all<db::MedicalGerman>(); });
}

Result<qint64> ReferenceStore::count(const db::Table &table)
{
    return read([&] { return m_session.count(table); });
}

} // namespace caliora::stores
