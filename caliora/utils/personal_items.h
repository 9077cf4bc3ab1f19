#pragma once

// The user's favourites and recent items (calculator cards, reference records, pages...),
// kept in a file of their own (utils/personal_file.h), not in a team's database.

#include "utils/item_ref.h"
#include "utils/personal_file.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace caliora {

class PersonalItems : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRecentLimit = 20;
    static constexpr const char *kFileName = "caliora-items.json";

    // Reads the file at once. A file that cannot be read or understood starts both lists
    // empty, says so once on standard error and is not written until the user changes
    // something.
    explicit PersonalItems(const QString &file_name = QString::fromLatin1(kFileName), QObject *parent = nullptr);

    // In the order they were starred, the first starred first.
    const QList<ItemRef> &favourites() const { return m_favourites; }
    // The last opened first, at most kRecentLimit, each item once.
    const QList<ItemRef> &recent() const { return m_recent; }
    bool is_favourite(const ItemRef &ref) const { return m_favourites.contains(ref); }

    // Each change is written at once; the error's text when the file could not be
    // written (the change is kept in memory for this run).
    std::optional<QString> set_favourite(const ItemRef &ref, bool favourite);
    std::optional<QString> record_opened(const ItemRef &ref);
    // Forgets an item that no longer exists (a deleted note or record).
    std::optional<QString> forget(const ItemRef &ref);

    const PersonalFile &file() const { return m_file; }

signals:
    void changed();

private:
    std::optional<QString> save();

    PersonalFile m_file;
    QList<ItemRef> m_favourites;
    QList<ItemRef> m_recent;
};

// The program's one instance, made on first use from the file in the user's configuration
// folder.
PersonalItems &personal_items();

} // namespace caliora
