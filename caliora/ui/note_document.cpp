/*
 * Turns a note into a text document and that document into PDF bytes. note_date_line words the
 * line under the title, note_document lays out title, date line and content as successive blocks
 * through a single cursor, and write_note_pdf prints the result into memory before passing it to
 * the device.
 */
#include "ui/note_document.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace caliora::ui {

namespace {

// Stored notes may end their lines as another client wrote them.
QString with_line_feeds(QString text)
{
    // The pairs go first: replacing lone returns first would turn "a\r\nb" into "a\n\nb" and add
    // an empty paragraph.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

QString note_date_line(NoteState state, const std::optional<UtcDateTime> &updated, const QDateTime &printed_at)
{
    const QString printed = printed_at.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (state == NoteState::NotSaved)
        return QStringLiteral("Not saved — printed ") + printed;
    // Sixteen characters end at the minute: "2024-03-05 14:07:33" becomes "2024-03-05 14:07".
    const QString stored = updated ? QStringLiteral("Updated ") + updated->toText().left(16) : QString();
    if (state == NoteState::Saved)
        return updated ? stored : QStringLiteral("Printed ") + printed;
    return updated ? stored + QStringLiteral(", changes not saved — printed ") + printed
                   : QStringLiteral("Changes not saved — printed ") + printed;
}

std::unique_ptr<QTextDocument> note_document(const PrintedNote &note)
{
    auto document = std::make_unique<QTextDocument>();
    document->setMetaInformation(QTextDocument::DocumentTitle, note.title);
    QTextCursor cursor(document.get());
    // Taken before the heading is formatted, so that later blocks can return to the default look.
    const QTextCharFormat body = cursor.charFormat();

    // insertText takes the text as it is, turning line feeds into paragraphs.
    QTextBlockFormat heading;
    heading.setHeadingLevel(1);
    heading.setBottomMargin(4);
    QTextCharFormat headingText = body;
    headingText.setFontWeight(QFont::Bold);
    // Two steps larger, as an HTML first heading is, whatever unit the default font has.
    headingText.setProperty(QTextFormat::FontSizeAdjustment, 2);
    cursor.setBlockFormat(heading);
    // A line feed in the title would start a second heading paragraph, so it becomes a space.
    cursor.insertText(with_line_feeds(note.title).replace(QLatin1Char('\n'), QLatin1Char(' ')), headingText);

    QTextBlockFormat dateBlock;
    dateBlock.setBottomMargin(12);
    QTextCharFormat dateText = body;
    dateText.setFontItalic(true);
    cursor.insertBlock(dateBlock, dateText);
    cursor.insertText(note.date_line, dateText);

    // Fresh formats keep the date line's margin and italics out of the content.
    cursor.insertBlock(QTextBlockFormat(), body);
    cursor.insertText(with_line_feeds(note.content), body);
    return document;
}

std::optional<QString> write_note_pdf(QIODevice &device, const PrintedNote &note)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The inner scope makes sure the writer is finished with the buffer before its bytes are
        // read.
        QPdfWriter writer(&pdf);
        writer.setTitle(note.title);
        writer.setCreator(QStringLiteral("Caliora"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        note_document(note)->print(&writer);
    }
    const QByteArray &bytes = pdf.data();
    // A short count and the -1 of a failed write both differ from the size.
    if (device.write(bytes) != bytes.size())
        return device.errorString();
    return std::nullopt;
}

} // namespace caliora::ui
