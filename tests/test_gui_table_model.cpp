// The table model against the item table it replaces: the same cells, keys, headers,
// flags and column widths for the same rows, the same stop when a formatter fails, and
// in-place edits that change only what is shown.

#include "support/test_support.h"

#include "ui/row_number_header.h"
#include "ui/table_model.h"
#include "ui/text_size_delegate.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>
#include <stdexcept>

using caliora::ui::TableModel;

namespace {

struct Row
{
    qint64 id = 0;
    QStringList texts; // one stored value per column; "!" makes the formatter throw
};

using Model = TableModel<QList<Row>>;

// The formatter of the test: upper-cases, and fails on a value starting with "!".
QString shout(const QVariant &value)
{
    const QString text = value.toString();
    if (text.startsWith(u'!'))
        throw std::runtime_error("cannot format " + text.toStdString());
    return text.toUpper();
}

QList<Model::Column> columns()
{
    QList<Model::Column> list;
    for (int c = 0; c < 3; ++c) {
        list.append({QStringLiteral("Column %1").arg(c),
                     [c](const QList<Row> &rows, qsizetype row) { return QVariant(rows[row].texts[c]); }, shout,
                     [c](const QList<Row> &rows, qsizetype row) { return rows[row].texts[c].startsWith(u'!'); }});
        // The first two columns also say at once whether any row may fail; the last is asked
        // row by row.
        if (c < 2) {
            list.last().any_may_fail = [c](const QList<Row> &rows) {
                return std::any_of(rows.begin(), rows.end(), [c](const Row &row) { return row.texts[c].startsWith(u'!'); });
            };
        }
    }
    return list;
}

Model::Key key()
{
    return [](const QList<Row> &rows, qsizetype row) { return QVariant::fromValue(rows[row].id); };
}

const QHeaderView::ResizeMode modes[] = {QHeaderView::ResizeToContents, QHeaderView::Stretch,
                                         QHeaderView::ResizeToContents};

void set_up(QTableView &view)
{
    for (int c = 0; c < 3; ++c)
        view.horizontalHeader()->setSectionResizeMode(c, modes[c]);
    view.resize(700, 400);
    view.show();
}

// The old fill: every row at once, one item per cell, the key after the cells of its row; a
// cell that fails to format keeps the rows and cells placed so far and drops the rows after.
void fill_items(QTableWidget &table, const QList<Row> &rows)
{
    table.setRowCount(0);
    table.setRowCount(int(rows.size()));
    int row = 0;
    try {
        for (; row < int(rows.size()); ++row) {
            for (int c = 0; c < 3; ++c)
                table.setItem(row, c, new QTableWidgetItem(shout(rows[row].texts[c])));
            table.item(row, 0)->setData(Qt::UserRole, QVariant::fromValue(rows[row].id));
        }
    } catch (...) {
        table.setRowCount(row + 1);
        throw;
    }
}

void settle()
{
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     &QEventLoop::quit);
    loop.exec();
}

// Rows of texts of differing widths; the widest of column 0 far down, where a
// resize-to-contents column is no longer measured.
QList<Row> rows_of(int count, const QString &tag)
{
    QList<Row> rows;
    for (int r = 0; r < count; ++r) {
        Row row;
        row.id = 1000 + r;
        row.texts = {tag + QString(r % 17, u'w'), QStringLiteral("text %1").arg(r), QString(r % 5, u'i') + tag};
        if (r == count - 3)
            row.texts[0] = QString(300, u'W');
        rows << row;
    }
    return rows;
}

struct Both
{
    QTableWidget items{0, 3};
    QTableView view;
    Model model{columns(), key()};

    explicit Both(bool measure_texts_once = false)
    {
        if (measure_texts_once) {
            new caliora::ui::TextSizeDelegate(&view);
            new caliora::ui::RowNumberHeader(&view);
        }
        QStringList headers;
        for (int c = 0; c < 3; ++c)
            headers << QStringLiteral("Column %1").arg(c);
        items.setHorizontalHeaderLabels(headers);
        set_up(items);
        view.setModel(&model);
        set_up(view);
    }

    // Everything a user or a caller can read off both tables, compared.
    void compare() const
    {
        settle();
        const QAbstractItemModel *old = items.model();
        QCOMPARE(model.rowCount(), old->rowCount());
        QCOMPARE(model.columnCount(), old->columnCount());
        for (int c = 0; c < 3; ++c) {
            for (const int role : {int(Qt::DisplayRole), int(Qt::TextAlignmentRole), int(Qt::FontRole)})
                QCOMPARE(model.headerData(c, Qt::Horizontal, role), old->headerData(c, Qt::Horizontal, role));
            QCOMPARE(view.horizontalHeader()->sectionResizeMode(c), items.horizontalHeader()->sectionResizeMode(c));
            QCOMPARE(view.columnWidth(c), items.columnWidth(c));
        }
        QCOMPARE(view.verticalHeader()->width(), items.verticalHeader()->width());
        for (int r = 0; r < old->rowCount(); ++r) {
            for (const int role : {int(Qt::DisplayRole), int(Qt::TextAlignmentRole)})
                QCOMPARE(model.headerData(r, Qt::Vertical, role), old->headerData(r, Qt::Vertical, role));
            for (int c = 0; c < 3; ++c) {
                const QModelIndex mine = model.index(r, c);
                const QModelIndex theirs = old->index(r, c);
                for (const int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::UserRole),
                                       int(Qt::ToolTipRole), int(Qt::TextAlignmentRole)})
                    QCOMPARE(mine.data(role), theirs.data(role));
                QCOMPARE(model.flags(mine), old->flags(theirs));
            }
        }
        QCOMPARE(model.flags({}), old->flags({}));
        QCOMPARE(view.editTriggers(), items.editTriggers());
        QCOMPARE(view.selectionBehavior(), items.selectionBehavior());
        QCOMPARE(view.selectionMode(), items.selectionMode());
    }
};

} // namespace

class TestGuiTableModel : public QObject
{
    Q_OBJECT

private slots:
    void same_as_the_item_table_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("no rows") << 0;
        QTest::newRow("a few rows") << 3;
        QTest::newRow("more rows than a resize-to-contents column measures") << 1500;
    }

    void same_as_the_item_table()
    {
        QFETCH(int, count);
        Both both;
        const QList<Row> rows = rows_of(count, QStringLiteral("first"));
        fill_items(both.items, rows);
        both.model.set_rows(rows);
        both.compare();

        // Refilled with other rows, from the top and scrolled down.
        both.items.scrollToBottom();
        both.view.scrollToBottom();
        const QList<Row> other = rows_of(count / 2, QStringLiteral("second, longer"));
        fill_items(both.items, other);
        both.model.set_rows(other);
        both.compare();
    }

    // A delegate that measures each text once per layout gives the widths of one that
    // measures every cell, and a header that measures each row number once the width of
    // one that measures them all, also after the font or the style sheet changes.
    void text_size_delegate()
    {
        Both both(true);
        // The replaced header sits where the table's own did among its children, which get a
        // change of font or style in that order.
        const auto kinds = [](const QTableView &table) {
            QStringList names;
            for (const QObject *child : table.children()) {
                if (!child->isWidgetType())
                    continue;
                names << (qobject_cast<const QHeaderView *>(child) ? QStringLiteral("QHeaderView")
                                                                   : QString::fromLatin1(child->metaObject()->className()));
            }
            return names;
        };
        QCOMPARE(kinds(both.view), kinds(both.items));
        QList<Row> rows = rows_of(1200, QStringLiteral("same"));
        for (int r = 0; r < rows.size(); r += 3)
            rows[r].texts[2] = QStringLiteral("repeated text");
        fill_items(both.items, rows);
        both.model.set_rows(rows);
        both.compare();

        for (QTableView *view : {static_cast<QTableView *>(&both.items), &both.view}) {
            QFont font = view->font();
            font.setPointSize(font.pointSize() + 6);
            view->setFont(font);
        }
        both.compare();
        for (QTableView *view : {static_cast<QTableView *>(&both.items), &both.view})
            view->setStyleSheet(QStringLiteral("QTableView::item { padding: 0 17px; } QHeaderView::section { padding: 0 11px; }"));
        both.compare();
        const QList<Row> other = rows_of(40, QStringLiteral("other"));
        fill_items(both.items, other);
        both.model.set_rows(other);
        both.compare();
        QVERIFY(both.view.columnWidth(0) > 0);

        // Sizes are kept from one refill to the next, and forgotten when the theme changes
        // the way the main window changes it: a property, then the application's sheet set again.
        fill_items(both.items, rows);
        both.model.set_rows(rows);
        both.compare();
        const int narrow = both.view.columnWidth(2);
        for (QTableView *view : {static_cast<QTableView *>(&both.items), &both.view})
            view->setStyleSheet(QString());
        qApp->setStyleSheet(QStringLiteral("QTableView[class=\"Wide\"]::item { padding: 0 40px; }"));
        both.compare();
        for (QTableView *view : {static_cast<QTableView *>(&both.items), &both.view})
            view->setProperty("class", QStringLiteral("Wide"));
        qApp->setStyleSheet(qApp->styleSheet());
        both.compare();
        QVERIFY(both.view.columnWidth(2) > narrow);
        qApp->setStyleSheet(QString());
    }

    // A formatter error stops the fill at the failing cell, as it stops an item table's.
    void formatter_failure_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("first cell") << 0 << 0;
        QTest::newRow("middle of a later row") << 4 << 1;
        QTest::newRow("last cell") << 9 << 2;
    }

    void formatter_failure()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        Both both;
        fill_items(both.items, rows_of(3, QStringLiteral("before")));
        both.model.set_rows(rows_of(3, QStringLiteral("before")));

        QList<Row> rows = rows_of(10, QStringLiteral("x"));
        rows[row].texts[column] = QStringLiteral("!broken");
        // A later failure is never reached.
        if (column < 2)
            rows[row].texts[2] = QStringLiteral("!later");
        else if (row < 9)
            rows[row + 1].texts[0] = QStringLiteral("!later");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, fill_items(both.items, rows));
        try {
            both.model.set_rows(rows);
            QFAIL("no exception");
        } catch (const std::runtime_error &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("cannot format !broken"));
        }
        QCOMPARE(both.model.rowCount(), row + 1);
        QVERIFY(!both.model.row_key(row));
        QCOMPARE(both.model.cell_text(row, column), std::nullopt);
        if (column > 0)
            QCOMPARE(both.model.cell_text(row, 0), rows[row].texts[0].toUpper());
        both.compare();

        // The next fill starts afresh.
        fill_items(both.items, rows_of(2, QStringLiteral("after")));
        both.model.set_rows(rows_of(2, QStringLiteral("after")));
        both.compare();
    }

    // An edit in place changes what is shown until the next fill, as in an item table,
    // including data set on a cell that a failed fill left out.
    void edits_in_place()
    {
        Both both;
        const QList<Row> rows = rows_of(4, QStringLiteral("row"));
        fill_items(both.items, rows);
        both.model.set_rows(rows);
        settle();

        for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(&both.items),
                                        static_cast<QAbstractItemView *>(&both.view)}) {
            const QModelIndex cell = view->model()->index(1, 2);
            view->setCurrentIndex(cell);
            view->edit(cell);
            auto *editor = view->findChild<QLineEdit *>();
            QVERIFY(editor);
            QCOMPARE(editor->text(), rows[1].texts[2].toUpper());
            editor->setText(QStringLiteral("typed"));
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_COMPARE(cell.data().toString(), QStringLiteral("typed")); // committed through the event loop
        }
        both.items.model()->setData(both.items.model()->index(2, 0), 7, Qt::UserRole);
        both.model.setData(both.model.index(2, 0), 7, Qt::UserRole);
        QCOMPARE(both.model.row_key(2), 7);
        QCOMPARE(both.model.setData(both.model.index(3, 1), QVariant(), Qt::UserRole),
                 both.items.model()->setData(both.items.model()->index(3, 1), QVariant(), Qt::UserRole));
        both.compare();

        fill_items(both.items, rows);
        both.model.set_rows(rows);
        QCOMPARE(both.model.cell_text(1, 2), rows[1].texts[2].toUpper());
        QCOMPARE(both.model.row_key(2), 1002);
        both.compare();

        // A cell that a failed fill left out gets a value only when one is given.
        QList<Row> failing = rows;
        failing[1].texts[1] = QStringLiteral("!no");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, fill_items(both.items, failing));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, both.model.set_rows(failing));
        for (QAbstractItemModel *model : {both.items.model(), static_cast<QAbstractItemModel *>(&both.model)}) {
            QVERIFY(!model->setData(model->index(1, 2), QVariant()));
            QVERIFY(model->setData(model->index(1, 2), QStringLiteral("set")));
            QVERIFY(model->setData(model->index(1, 0), 5, Qt::UserRole));
        }
        QCOMPARE(both.model.row_key(1), 5);
        both.compare();
    }
};

CALIORA_TEST_MAIN(TestGuiTableModel)
#include "test_gui_table_model.moc"
