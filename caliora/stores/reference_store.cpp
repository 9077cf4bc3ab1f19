#include "stores/reference_store.h"

#include "stores/like_match.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

namespace caliora::stores {

namespace {

struct DomainSearch
{
    const db::Table &(*table)();
    QStringList searched;
};

const DomainSearch &search_of(HealthDomain domain)
{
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
        Q_ASSERT(table.column(name));
        positions << table.index_of(name);
    }
    return positions;
}

template<class T> QList<T> sorted_union(QList<T> a, const QList<T> &b)
{
    a += b;
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

template<class T> bool contains_all(const QList<T> &held, const QList<T> &wanted)
{
    return std::all_of(wanted.begin(), wanted.end(), [&](const T &item) { return held.contains(item); });
}

} // namespace

// One searched table as it was read at one change stamp.
struct TableCopy
{
    db::ChangeStamp stamp;
    QList<int> columns;       // positions in the table of the values each row holds, ascending
    QStringList searched;     // the columns whose texts `texts` holds, in this order
    QList<ReferenceRow> rows; // in the order of the table scan
    std::vector<FoldedTexts> texts;
    // The normal ranges only, made when first asked for: row positions in the order of the
    // normal values search, and the rows as records.
    std::optional<QList<qsizetype>> ordered;
    std::optional<QList<db::MedicalNormalRange>> records;
    // The last search of each set of columns. Whatever matches a needle also matches the
    // needle's beginning ("%ane%" implies "%an%", wildcards included), so a search for a
    // text that continues the last one needs to look at the last one's rows only: typing a
    // letter narrows a small answer instead of scanning the table again.
    struct LastSearch
    {
        QStringList columns;
        std::optional<QString> needle; // none before the first search
        QList<qsizetype> rows;
    };
    QList<LastSearch> last_searches;

    const FoldedTexts &texts_of(const QString &column) const { return texts[std::size_t(searched.indexOf(column))]; }
};

// The copies of one session, shared by its stores.
struct ReferenceCopies
{
    std::array<std::optional<TableCopy>, 5> tables; // by HealthDomain

    static std::shared_ptr<ReferenceCopies> of(const db::Session &session)
    {
        // Only the GUI thread uses stores. An entry goes when the last store of its session does.
        static QList<std::pair<const db::Session *, std::weak_ptr<ReferenceCopies>>> registry;
        registry.removeIf([](const auto &entry) { return entry.second.expired(); });
        for (const auto &[owner, copies] : registry) {
            if (owner == &session)
                return copies.lock();
        }
        auto copies = std::make_shared<ReferenceCopies>();
        registry.append({&session, copies});
        return copies;
    }
};

namespace {

// The copy of `domain`'s table holding at least `columns` and the texts of `searched`, read
// again when the connection may read other data than when it was read.
TableCopy &current_copy(db::Session &session, ReferenceCopies &copies, HealthDomain domain,
                        const QList<int> &columns, const QStringList &searched)
{
    std::optional<TableCopy> &slot = copies.tables[std::size_t(domain)];
    // Taken before the read: a commit while it runs then shows as a change next time.
    const db::ChangeStamp stamp = *session.change_stamp();
    if (slot && slot->stamp == stamp && contains_all(slot->columns, columns) && contains_all(slot->searched, searched))
        return *slot;

    TableCopy copy;
    copy.stamp = stamp;
    copy.columns = slot ? sorted_union(slot->columns, columns) : sorted_union(columns, {});
    copy.searched = slot ? slot->searched : QStringList();
    for (const QString &column : searched) {
        if (!copy.searched.contains(column))
            copy.searched << column;
    }
    copy.texts.resize(std::size_t(copy.searched.size()));
    if (slot) {
        copy.rows.reserve(slot->rows.size());
        for (std::size_t i = 0; i < copy.texts.size(); ++i)
            copy.texts[i].reserve(slot->rows.size(), 0);
    }
    const db::Table &table = ReferenceStore::table_of(domain);
    const int id = table.index_of(QStringLiteral("id"));
    const int id_slot = int(copy.columns.indexOf(id));
    session.scan_rows(table, copy.columns, copy.searched, [&](QVariantList &&values, QStringList &&texts) {
        ReferenceRow &row = copy.rows.emplace_back();
        row.id = id_slot >= 0 ? values[id_slot].toLongLong() : 0;
        row.values = std::move(values);
        for (std::size_t i = 0; i < copy.texts.size(); ++i)
            copy.texts[i].append(texts[qsizetype(i)]);
    });
    slot = std::move(copy);
    return *slot;
}

// The rows of `copy` whose texts of `columns` match `pattern`, the pattern of `needle`, by
// position, in order.
QList<qsizetype> matching_rows(TableCopy &copy, const QStringList &columns, const QString &needle,
                               const LikePattern &pattern)
{
    auto last = std::find_if(copy.last_searches.begin(), copy.last_searches.end(),
                             [&](const TableCopy::LastSearch &search) { return search.columns == columns; });
    if (last == copy.last_searches.end())
        last = copy.last_searches.insert(copy.last_searches.end(), {columns, std::nullopt, {}});
    // Row by row costs more per row than one pass over all texts, so only a last answer
    // that left out most of the table is worth narrowing.
    const bool narrowing =
        last->needle && needle.startsWith(*last->needle) && last->rows.size() * 4 <= copy.rows.size();

    std::vector<char> matched(std::size_t(copy.rows.size()), 0);
    for (const QString &column : columns) {
        if (narrowing)
            pattern.mark_rows(copy.texts_of(column), last->rows, matched);
        else
            pattern.mark(copy.texts_of(column), matched);
    }
    QList<qsizetype> rows;
    if (narrowing) {
        for (const qsizetype row : std::as_const(last->rows)) {
            if (matched[std::size_t(row)])
                rows.append(row);
        }
    } else {
        for (std::size_t i = 0; i < matched.size(); ++i) {
            if (matched[i])
                rows.append(qsizetype(i));
        }
    }
    last->needle = needle;
    last->rows = rows;
    return rows;
}

} // namespace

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
    , m_copies(ReferenceCopies::of(session))
{
}

ReferenceStore::~ReferenceStore() = default;

const db::Table &ReferenceStore::table_of(HealthDomain domain)
{
    return search_of(domain).table();
}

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
        std::optional<LikePattern> pattern;
        if (m_session.dialect() == db::Dialect::SQLite)
            pattern = LikePattern::contains(text);
        if (pattern) {
            TableCopy &copy = current_copy(m_session, *m_copies, domain, positions + QList<int>{id}, domain_search.searched);
            result.m_rows = copy.rows;
            result.m_shown = matching_rows(copy, domain_search.searched, text, *pattern);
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
            row = {};
            result.m_shown << result.m_shown.size();
        }
        for (int i = 0; i < positions.size(); ++i)
            result.m_slots << i;
        return result;
    });
}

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
        QList<int> every_column;
        for (int i = 0; i < table.columns.size(); ++i)
            every_column << i;
        const TableCopy *copy = nullptr;
        // The order is a second statement: should the data change between the two, read both
        // again, so that they describe the same rows.
        for (int attempt = 0; !copy; ++attempt) {
            TableCopy &current =
                current_copy(m_session, *m_copies, HealthDomain::NormalValues, every_column, normal_values_searched_columns());
            if (!current.ordered) {
                QHash<qint64, qsizetype> position_of;
                position_of.reserve(current.rows.size());
                for (qsizetype i = 0; i < current.rows.size(); ++i)
                    position_of.insert(current.rows[i].id, i);
                QList<qsizetype> ordered;
                ordered.reserve(current.rows.size());
                for (const qint64 id : m_session.ordered_ids(table, range_order()))
                    ordered << position_of.value(id, -1);
                if (ordered.size() != current.rows.size() || ordered.contains(-1)
                    || *m_session.change_stamp() != current.stamp) {
                    if (attempt == 2)
                        return m_session.search<db::MedicalNormalRange>(normal_values_searched_columns(), text, range_order());
                    m_copies->tables[std::size_t(HealthDomain::NormalValues)].reset();
                    continue;
                }
                current.ordered = std::move(ordered);
            }
            if (!current.records) {
                QList<db::MedicalNormalRange> records;
                records.reserve(current.rows.size());
                for (const ReferenceRow &row : std::as_const(current.rows))
                    records << db::MedicalNormalRange::fromRow(row.values);
                current.records = std::move(records);
            }
            copy = &current;
        }

        std::vector<char> matched(std::size_t(copy->rows.size()), 0);
        for (const QString &column : normal_values_searched_columns())
            pattern->mark(copy->texts_of(column), matched);
        QList<db::MedicalNormalRange> ranges;
        for (const qsizetype position : *copy->ordered) {
            if (matched[std::size_t(position)])
                ranges << (*copy->records)[position];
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
