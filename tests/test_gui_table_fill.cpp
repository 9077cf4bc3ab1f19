#include "support/test_support.h"

#include "ui/table_fill.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

#include <stdexcept>

using caliora::ui::refill_table;

namespace {

// A table like the reference pages': a column sized to its contents beside stretched ones.
std::unique_ptr<QTableWidget> shown_table()
{
    auto table = std::make_unique<QTableWidget>(0, 3);
    table->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Text"), QStringLiteral("Note")});
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    table->resize(600, 400);
    table->show();
    return table;
}

QString cell(int row, int column, const QString &tag)
{
    return QStringLiteral("%1 %2.%3").arg(tag).arg(row).arg(column);
}

// The plain way: one row at a time, each cell on its own.
void fill_row_by_row(QTableWidget &table, int rows, const QString &tag)
{
    table.setRowCount(0);
    for (int row = 0; row < rows; ++row) {
        table.insertRow(row);
        for (int column = 0; column < 3; ++column)
            table.setItem(row, column, new QTableWidgetItem(cell(row, column, tag)));
        table.item(row, 0)->setData(Qt::UserRole, row + 100);
    }
}

void fill_at_once(QTableWidget &table, int rows, const QString &tag)
{
    refill_table(&table, rows, [&](int row) {
        for (int column = 0; column < 3; ++column)
            table.setItem(row, column, new QTableWidgetItem(cell(row, column, tag)));
        table.item(row, 0)->setData(Qt::UserRole, row + 100);
    });
}

struct Shown
{
    QStringList cells;
    QList<int> keys;
    QList<int> widths;
};

// Runs the event loop until it would wait: layout and painting are deferred to it, as
// after a keystroke.
void settle()
{
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     &QEventLoop::quit);
    loop.exec();
}

Shown shown(QTableWidget &table)
{
    settle();
    Shown result;
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem *item = table.item(row, column);
            result.cells << (item ? item->text() : QStringLiteral("<none>"));
        }
        result.keys << table.item(row, 0)->data(Qt::UserRole).toInt();
    }
    for (int column = 0; column < table.columnCount(); ++column)
        result.widths << table.columnWidth(column);
    return result;
}

} // namespace

class TestGuiTableFill : public QObject
{
    Q_OBJECT

private slots:
    // Each refill leaves the same cells, keys and column widths as filling row by row,
    // also when the new result has as many rows as the old one and wider contents.
    void same_table_as_row_by_row_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("before_tag");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("after_tag");

        const QString wide = QStringLiteral("a much wider first column than before");
        QTest::newRow("from empty") << 0 << QString() << 40 << QStringLiteral("x");
        QTest::newRow("same count, wider text") << 40 << QStringLiteral("x") << 40 << wide;
        QTest::newRow("same count, narrower text") << 40 << wide << 40 << QStringLiteral("x");
        QTest::newRow("fewer rows") << 2000 << QStringLiteral("x") << 3 << QStringLiteral("y");
        QTest::newRow("to empty") << 40 << wide << 0 << QString();
    }
    void same_table_as_row_by_row()
    {
        QFETCH(int, before);
        QFETCH(QString, before_tag);
        QFETCH(int, after);
        QFETCH(QString, after_tag);

        auto reference = shown_table();
        auto table = shown_table();
        QVERIFY(QTest::qWaitForWindowExposed(reference.get()));
        QVERIFY(QTest::qWaitForWindowExposed(table.get()));
        fill_row_by_row(*reference, before, before_tag);
        fill_at_once(*table, before, before_tag);
        shown(*reference);
        shown(*table);

        fill_row_by_row(*reference, after, after_tag);
        fill_at_once(*table, after, after_tag);
        const Shown expected = shown(*reference);
        const Shown actual = shown(*table);
        QCOMPARE(table->rowCount(), after);
        QCOMPARE(actual.cells, expected.cells);
        QCOMPARE(actual.keys, expected.keys);
        // The row-by-row table may take a few more turns of the event loop to settle its
        // scroll bar.
        QTRY_COMPARE(shown(*table).widths, shown(*reference).widths);
    }

    // A fill that fails part-way keeps the rows and cells placed so far, drops the rows
    // after them, and lets the error through.
    void failure_keeps_what_was_placed()
    {
        auto table = shown_table();
        fill_at_once(*table, 10, QStringLiteral("old"));

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, refill_table(table.get(), 5, [&](int row) {
                                     table->setItem(row, 0, new QTableWidgetItem(cell(row, 0, QStringLiteral("new"))));
                                     if (row == 2)
                                         throw std::runtime_error("cannot format");
                                     table->setItem(row, 1, new QTableWidgetItem(cell(row, 1, QStringLiteral("new"))));
                                 }));
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("new 1.1"));
        QCOMPARE(table->item(2, 0)->text(), QStringLiteral("new 2.0"));
        QVERIFY(!table->item(2, 1));

        // The table stays usable for the next fill.
        fill_at_once(*table, 4, QStringLiteral("next"));
        QCOMPARE(shown(*table).cells.last(), QStringLiteral("next 3.2"));
    }

    // An edit in place changes only the cell on screen and is gone with the next refill.
    void refill_ends_an_edit_in_place()
    {
        auto table = shown_table();
        QVERIFY(QTest::qWaitForWindowExposed(table.get()));
        fill_at_once(*table, 3, QStringLiteral("old"));
        table->editItem(table->item(1, 1));
        auto *editor = table->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("typed"));

        fill_at_once(*table, 3, QStringLiteral("new"));
        QTRY_VERIFY(table->viewport()->findChildren<QLineEdit *>().isEmpty());
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("new 1.1"));
    }
};

CALIORA_TEST_MAIN(TestGuiTableFill)
#include "test_gui_table_fill.moc"
