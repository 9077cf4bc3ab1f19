#include "stores/reference_store.h"

#include <algorithm>
#include <array>

namespace caliora::stores {

namespace {

struct DomainSpec
{
    const db::Table &(*table)();
    QStringList searched;
};

const DomainSpec &spec_of(HealthDomain domain)
{
    static const std::array<DomainSpec, 5> specs{{
        {&db::Disease::table, {QStringLiteral("name"), QStringLiteral("symptoms")}},
        {&db::ICD10Code::table, {QStringLiteral("code"), QStringLiteral("description")}},
        {&db::Drug::table, {QStringLiteral("name"), QStringLiteral("indications")}},
        {&db::Antidote::table, {QStringLiteral("poison")}},
        {&db::MedicalNormalRange::table, {QStringLiteral("analyte"), QStringLiteral("category")}},
    }};
    return specs[std::size_t(domain)];
}

} // namespace

ReferenceStore::ReferenceStore(db::Session &session)
    : Store(session)
{
}

const db::Table &ReferenceStore::table_of(HealthDomain domain)
{
    return spec_of(domain).table();
}

QStringList ReferenceStore::searched_columns(HealthDomain domain)
{
    return spec_of(domain).searched;
}

Result<QList<ReferenceRow>> ReferenceStore::search(HealthDomain domain, const QString &text,
                                                    const QStringList &fields)
{
    return read([&] {
        const DomainSpec &spec = spec_of(domain);
        const db::Table &table = spec.table();
        // Values by position rather than name: one keystroke can bring back a hundred
        // thousand rows.
        // In table order also where an index served the search, so that the rows and their
        // order are the same with and without the optional trigram indexes.
        QList<QVariantList> rows = m_session.search_values_in_table_order(table, spec.searched, text);
        QList<int> positions;
        for (const QString &name : fields) {
            Q_ASSERT(table.column(name));
            positions << table.index_of(name);
        }
        const int id = table.index_of(QStringLiteral("id"));
        QList<ReferenceRow> result;
        result.reserve(rows.size());
        for (QVariantList &row : rows) {
            ReferenceRow &shown = result.emplace_back();
            shown.id = row.value(id).toLongLong();
            shown.values.reserve(positions.size());
            for (const int position : positions)
                shown.values << row.value(position);
            row = {};
        }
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
        return m_session.search<db::MedicalNormalRange>(
            normal_values_searched_columns(), text,
            {{QStringLiteral("category")}, {QStringLiteral("analyte")}, db::OrderBy::table_order()});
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
