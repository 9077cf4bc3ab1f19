#include "stores/quick_search_store.h"

#include "stores/like_match.h"
#include "stores/reference_store.h"
#include "stores/table_copies.h"

#include <QSqlQuery>

#include <algorithm>
#include <array>

namespace caliora::stores {

// What the quick search reads of one kind of record: the columns that make its title
// (ranked, joined by " — " when more than one) and every column searched, the titles' among
// them.
struct RecordKind
{
    ItemKind kind;
    const db::Table &(*table)();
    QStringList titles;
    QStringList searched;

    QStringList others() const
    {
        QStringList list;
        for (const QString &column : searched) {
            if (!titles.contains(column))
                list << column;
        }
        return list;
    }
};

namespace {

// Equal title, title beginning with the text, a word of it beginning with it, title holding
// it, found in another column only.
constexpr int kRanks = 5;
constexpr int kOtherColumn = kRanks - 1;

// The characters after which a word begins.
constexpr std::array<char16_t, 4> kWordBreaks{u' ', u'-', u'/', u'('};

bool is_word_break(QChar c)
{
    return std::find(kWordBreaks.begin(), kWordBreaks.end(), c.unicode()) != kWordBreaks.end();
}

const QList<RecordKind> &record_kinds()
{
    // The Health Tools kinds search the columns the page searches, in the same order, so
    // that the two share their copies' last answers as well as the copies.
    const auto health = [](HealthDomain domain) { return ReferenceStore::searched_columns(domain); };
    static const QList<RecordKind> kinds{
        {ItemKind::Disease, &db::Disease::table, {"name"}, health(HealthDomain::Diseases)},
        {ItemKind::Icd10Code,
         &db::ICD10Code::table,
         {"code", "description"},
         health(HealthDomain::Icd10Codes)},
        {ItemKind::Drug, &db::Drug::table, {"name"}, health(HealthDomain::Drugs)},
        {ItemKind::Antidote, &db::Antidote::table, {"poison"}, health(HealthDomain::Antidotes)},
        {ItemKind::NormalValue,
         &db::MedicalNormalRange::table,
         {"analyte"},
         health(HealthDomain::NormalValues)},
        {ItemKind::Abbreviation, &db::MedicalAbbreviation::table, {"abbreviation"}, {"abbreviation", "term"}},
        {ItemKind::GermanTerm, &db::MedicalGerman::table, {"german_term"}, {"german_term", "english_term"}},
        {ItemKind::Note, &db::Note::table, {"title"}, {"title"}},
    };
    return kinds;
}

const RecordKind *record_kind(ItemKind kind)
{
    for (const RecordKind &record : record_kinds()) {
        if (record.kind == kind)
            return &record;
    }
    return nullptr;
}

QString joined_title(const QStringList &parts)
{
    QStringList present;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            present << part;
    }
    return present.join(QStringLiteral(" — "));
}

// The hits of one kind by rank, in key order within each: the first `limit` + 1 of all are
// enough to give the best `limit` and to tell whether there are more.
template <class Hit> class RankedHits
{
public:
    explicit RankedHits(int limit)
        : m_limit(limit)
    {
    }

    // Whether a hit of `rank` (or of a worse one) would still be among the first `limit` + 1.
    bool wanted(int rank) const
    {
        qsizetype held = 0;
        for (int r = 0; r <= rank; ++r)
            held += m_hits[std::size_t(r)].size();
        return held <= m_limit;
    }
    void add(int rank, Hit hit) { m_hits[std::size_t(rank)].append(std::move(hit)); }

    // The best `limit` hits, and whether others were left off.
    QList<Hit> best(bool &more) const
    {
        QList<Hit> all;
        for (const QList<Hit> &hits : m_hits)
            all += hits;
        more = all.size() > m_limit;
        if (more)
            all.resize(m_limit);
        return all;
    }

private:
    qsizetype m_limit;
    std::array<QList<Hit>, kRanks> m_hits;
};

// The LIKE patterns that rank a title; none where one cannot be matched in memory.
struct TitlePatterns
{
    LikePattern equal;
    LikePattern begins;
    LikePattern holds;

    static std::optional<TitlePatterns> of(const QString &text)
    {
        auto equal = LikePattern::whole(text);
        auto begins = LikePattern::whole(text + QLatin1Char('%'));
        auto holds = LikePattern::contains(text);
        if (!equal || !begins || !holds)
            return std::nullopt;
        return TitlePatterns{*equal, *begins, *holds};
    }

    // Whether `title` (folded) passes the test of `rank`.
    bool passes(int rank, QStringView title) const
    {
        switch (rank) {
        case 0:
            return equal.matches(title);
        case 1:
            return begins.matches(title);
        case 2:
            for (qsizetype i = 1; i < title.size(); ++i) {
                if (is_word_break(title[i - 1]) && begins.matches(title.sliced(i)))
                    return true;
            }
            return false;
        case 3:
            return holds.matches(title);
        }
        return false;
    }
};

} // namespace

QuickSearchStore::QuickSearchStore(db::Session &session, QList<QuickHit> fixed)
    : Store(session)
    , m_fixed(std::move(fixed))
    , m_copies(TableCopies::of(session))
{
    for (const QuickHit &hit : std::as_const(m_fixed))
        m_fixed_folded << hit.title.toCaseFolded();
}

QuickSearchStore::~QuickSearchStore() = default;

Result<QList<QuickGroup>> QuickSearchStore::search(const QString &text, int per_kind)
{
    return read([&] {
        QList<QuickGroup> groups;
        if (text.isEmpty() || per_kind <= 0)
            return groups;
        for (const ItemKind kind : kItemKinds) {
            const RecordKind *record = record_kind(kind);
            QuickGroup group =
                record ? search_records(*record, text, per_kind) : search_fixed(kind, text, per_kind);
            if (!group.hits.isEmpty())
                groups << std::move(group);
        }
        return groups;
    });
}

QuickGroup QuickSearchStore::search_fixed(ItemKind kind, const QString &text, int per_kind) const
{
    const QString folded = text.toCaseFolded();
    RankedHits<QuickHit> ranked(per_kind);
    for (qsizetype i = 0; i < m_fixed.size(); ++i) {
        if (m_fixed[i].ref.kind != kind)
            continue;
        const QString &title = m_fixed_folded[i];
        const qsizetype at = title.indexOf(folded);
        if (at < 0)
            continue;
        int rank = 3;
        if (title == folded) {
            rank = 0;
        } else if (at == 0) {
            rank = 1;
        } else {
            for (qsizetype from = at; from >= 0 && rank == 3; from = title.indexOf(folded, from + 1)) {
                if (is_word_break(title[from - 1]))
                    rank = 2;
            }
        }
        if (ranked.wanted(rank))
            ranked.add(rank, {m_fixed[i].ref, m_fixed[i].title, m_fixed[i].title});
    }
    QuickGroup group;
    group.kind = kind;
    group.hits = ranked.best(group.more);
    return group;
}

QuickGroup QuickSearchStore::search_records(const RecordKind &kind, const QString &text, int per_kind)
{
    std::optional<TitlePatterns> patterns;
    if (m_session.dialect() == db::Dialect::SQLite)
        patterns = TitlePatterns::of(text);
    if (!patterns)
        return search_database(kind, text, per_kind);

    const db::Table &table = kind.table();
    const QStringList others = kind.others();
    QList<int> columns{table.index_of(QStringLiteral("id"))};
    for (const QString &column : kind.searched)
        columns << table.index_of(column);
    TableCopy &copy = current_copy(m_session, *m_copies, table, columns, kind.searched);
    QList<const FoldedTexts *> title_texts;
    for (const QString &column : kind.titles)
        title_texts << &copy.texts_of(column);

    // Rows come in id order (SQLite's table scan follows the rowid), so each rank keeps its
    // first hits, and a row whose best possible rank is already full needs no more tests.
    RankedHits<qsizetype> ranked(per_kind);
    for (const qsizetype row : matching_rows(copy, kind.searched, text, patterns->holds)) {
        for (int rank = 0; rank < kRanks && ranked.wanted(rank); ++rank) {
            const bool passes =
                rank == kOtherColumn ||
                std::any_of(title_texts.begin(), title_texts.end(), [&](const FoldedTexts *texts) {
                    return texts->present(row) && patterns->passes(rank, texts->text(row));
                });
            if (passes) {
                ranked.add(rank, row);
                break;
            }
        }
    }

    QuickGroup group;
    group.kind = kind.kind;
    for (const qsizetype row : ranked.best(group.more)) {
        const ReferenceRow &values = copy.rows[row];
        const auto value_of = [&](const QString &column) {
            return values.values[copy.slot_of(table.index_of(column))].toString();
        };
        QStringList parts;
        for (const QString &column : kind.titles)
            parts << value_of(column);
        QuickHit hit{{kind.kind, QString::number(values.id)}, joined_title(parts), {}};
        hit.matched_text = hit.title;
        const bool in_title =
            std::any_of(title_texts.begin(), title_texts.end(), [&](const FoldedTexts *texts) {
                return texts->present(row) && patterns->holds.matches(texts->text(row));
            });
        if (!in_title) {
            for (const QString &column : others) {
                const FoldedTexts &texts = copy.texts_of(column);
                if (texts.present(row) && patterns->holds.matches(texts.text(row))) {
                    hit.matched_text = value_of(column);
                    break;
                }
            }
        }
        group.hits << hit;
    }
    return group;
}

QuickGroup QuickSearchStore::search_database(const RecordKind &kind, const QString &text, int per_kind)
{
    const db::Table &table = kind.table();
    const bool postgres = m_session.dialect() == db::Dialect::PostgreSQL;
    // Each condition binds its values as it is written, so the statement is built in its
    // order, one condition after the other.
    QVariantList values;
    const QString holds = QLatin1Char('%') + text + QLatin1Char('%');
    const QStringList others = kind.others();

    // The ranks compare titles lower-cased once per row: ILIKE is LIKE between the text and
    // the pattern both lower-cased (so PostgreSQL computes it in a database of more than one
    // byte per character), and SQLite's LIKE folds what its lower() folds, ASCII letters.
    // Five tests of two titles would otherwise lower-case each title ten times.
    QStringList lowered;
    for (int i = 0; i < kind.titles.size(); ++i)
        lowered << QStringLiteral("quick_title_%1").arg(i);
    const auto any_title = [&](const QStringList &patterns) {
        QStringList conditions;
        for (const QString &column : lowered) {
            for (const QString &pattern : patterns) {
                conditions << column + QStringLiteral(" LIKE lower(?)");
                values << pattern;
            }
        }
        return QLatin1Char('(') + conditions.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    };
    QStringList word_patterns;
    for (const char16_t word_break : kWordBreaks)
        word_patterns << QLatin1Char('%') + QChar(word_break) + text + QLatin1Char('%');
    QString rank = QStringLiteral("CASE WHEN ") + any_title({text});
    rank += QStringLiteral(" THEN 0 WHEN ") + any_title({text + QLatin1Char('%')});
    rank += QStringLiteral(" THEN 1 WHEN ") + any_title(word_patterns);
    rank += QStringLiteral(" THEN 2 WHEN ") + any_title({holds});
    rank += QStringLiteral(" THEN 3 ELSE 4 END");

    // The rows found: the pages' condition (db::Session::search_values), ILIKE or LIKE on
    // the column's text, and which of the other columns matched.
    const auto like = [&](const QString &column) {
        values << holds;
        return postgres ? QStringLiteral("%1 ILIKE ?").arg(column)
                        : QStringLiteral("CAST(%1 AS TEXT) LIKE ?").arg(column);
    };
    QStringList inner{QStringLiteral("id")};
    inner += kind.titles;
    inner += others;
    for (int i = 0; i < kind.titles.size(); ++i) {
        inner << (postgres ? QStringLiteral("lower(%1)") : QStringLiteral("lower(CAST(%1 AS TEXT))"))
                         .arg(kind.titles[i]) +
                     QStringLiteral(" AS ") + lowered[i];
    }
    for (int i = 0; i < others.size(); ++i)
        inner
            << QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END AS quick_other_%2").arg(like(others[i])).arg(i);
    QStringList conditions;
    for (const QString &column : kind.searched)
        conditions << like(column);

    QStringList outer{QStringLiteral("id")};
    outer += kind.titles;
    outer += others;
    outer << rank + QStringLiteral(" AS quick_rank");
    for (int i = 0; i < others.size(); ++i)
        outer << QStringLiteral("quick_other_%1").arg(i);
    const QString sql =
        QStringLiteral(
            "SELECT %1 FROM (SELECT %2 FROM %3 WHERE %4) AS found ORDER BY quick_rank, id LIMIT %5")
            .arg(outer.join(QStringLiteral(", ")), inner.join(QStringLiteral(", ")), table.name,
                 conditions.join(QStringLiteral(" OR ")), QString::number(per_kind + 1));

    QSqlQuery query = m_session.execute(sql, values);
    QuickGroup group;
    group.kind = kind.kind;
    const int first_other = 1 + int(kind.titles.size());
    const int rank_column = first_other + int(others.size());
    while (query.next()) {
        if (group.hits.size() == per_kind) {
            group.more = true;
            break;
        }
        QStringList parts;
        for (int i = 0; i < kind.titles.size(); ++i)
            parts << query.value(1 + i).toString();
        QuickHit hit{{kind.kind, QString::number(query.value(0).toLongLong())}, joined_title(parts), {}};
        hit.matched_text = hit.title;
        if (query.value(rank_column).toInt() == kOtherColumn) {
            for (int i = 0; i < others.size(); ++i) {
                if (query.value(rank_column + 1 + i).toInt() == 1) {
                    hit.matched_text = query.value(first_other + i).toString();
                    break;
                }
            }
        }
        group.hits << hit;
    }
    return group;
}

Result<std::optional<QuickHit>> QuickSearchStore::describe(const ItemRef &ref)
{
    return read([&]() -> std::optional<QuickHit> {
        const RecordKind *kind = record_kind(ref.kind);
        if (!kind) {
            for (const QuickHit &hit : std::as_const(m_fixed)) {
                if (hit.ref == ref)
                    return QuickHit{ref, hit.title, hit.title};
            }
            return std::nullopt;
        }
        bool number = false;
        const qint64 id = ref.key.toLongLong(&number);
        if (!number || QString::number(id) != ref.key)
            return std::nullopt;
        const std::optional<QVariantMap> row = m_session.get_row(kind->table(), id);
        if (!row)
            return std::nullopt;
        QStringList parts;
        for (const QString &column : kind->titles)
            parts << row->value(column).toString();
        const QString title = joined_title(parts);
        return QuickHit{ref, title, title};
    });
}

} // namespace caliora::stores
